#pragma once

#include <stdexcept>
#include <string>

namespace furnish::server {

// A failure of the database (not a refusal): the request handlers catch it and roll back.
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace furnish::server
