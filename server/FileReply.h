#pragma once

#include <httplib.h>

#include <string>

namespace furnish::server {

// Answers with the file at `path`, read piece by piece while the connection takes it, so that a
// large model costs one piece of memory per download rather than the whole file. The file is
// opened here and stays open until the answer is written: a file renamed over it meanwhile (a
// new version published) does not mix into an answer already begun. Range requests are answered
// from the file as they were from memory. Returns false, answering nothing, when the file cannot
// be opened as a regular file.
bool SendFile(httplib::Response& res, const std::string& path, const std::string& contentType);

}  // namespace furnish::server
