#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace furnish::server {

// One prepared statement of a storage backend (SqliteDatabase.cpp, PostgresDatabase.cpp).
class StatementBackend {
public:
    virtual ~StatementBackend() = default;
    virtual void Bind(int index, std::string_view text) = 0;
    virtual void Bind(int index, std::int64_t value) = 0;
    virtual void Bind(int index, double value) = 0;
    virtual void BindBlob(int index, const std::vector<unsigned char>& bytes) = 0;
    virtual void BindNull(int index) = 0;
    virtual bool Step() = 0;
    virtual void Reset() = 0;
    virtual std::string Text(int column) const = 0;
    virtual std::vector<unsigned char> Blob(int column) const = 0;
    virtual std::int64_t Int(int column) const = 0;
    virtual double Double(int column) const = 0;
    virtual bool IsNull(int column) const = 0;
};

// A prepared statement. Values only ever reach SQL through Bind, never through the statement text.
// Parameters are written ?1, ?2, ... in every backend. Errors throw DatabaseError; the request
// handlers catch it and roll back.
class Statement {
public:
    explicit Statement(std::unique_ptr<StatementBackend> backend) : backend_(std::move(backend)) {}

    Statement& Bind(int index, std::string_view text) {
        backend_->Bind(index, text);
        return *this;
    }
    Statement& Bind(int index, std::int64_t value) {
        backend_->Bind(index, value);
        return *this;
    }
    Statement& Bind(int index, int value) { return Bind(index, static_cast<std::int64_t>(value)); }
    Statement& Bind(int index, double value) {
        backend_->Bind(index, value);
        return *this;
    }
    Statement& BindBlob(int index, const std::vector<unsigned char>& bytes) {
        backend_->BindBlob(index, bytes);
        return *this;
    }
    Statement& BindNull(int index) {
        backend_->BindNull(index);
        return *this;
    }

    // Returns true while a row is available.
    bool Step() { return backend_->Step(); }
    // Runs a statement that returns no rows.
    void Run() {
        while (Step()) {
        }
    }
    // Back to before the first Step, with no values bound.
    void Reset() { backend_->Reset(); }

    std::string Text(int column) const { return backend_->Text(column); }
    std::vector<unsigned char> Blob(int column) const { return backend_->Blob(column); }
    std::int64_t Int(int column) const { return backend_->Int(column); }
    double Double(int column) const { return backend_->Double(column); }
    bool IsNull(int column) const { return backend_->IsNull(column); }

private:
    std::unique_ptr<StatementBackend> backend_;
};

}  // namespace furnish::server
