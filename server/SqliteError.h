/*
 * An exception whose text is the given message with "sqlite: " put before it.
 */
#pragma once

#include <stdexcept>
#include <string>

namespace furnish::server {

class SqliteError : public std::runtime_error {
public:
    explicit SqliteError(const std::string& message) : std::runtime_error("sqlite: " + message) {}
};

}  // namespace furnish::server
