/*
 * Ties each C handle to the function that frees it, through stateless deleters that
 * std::unique_ptr calls only for a non-null handle.
 */
#pragma once

#include <curl/curl.h>

#include <memory>

namespace platform {

// Move-only owners of libcurl's C handles.
struct CurlEasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct CurlMultiDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
// Frees every node from the given one on, so the owner must hold the list's head.
struct CurlSlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct FileDeleter {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
using CurlMulti = std::unique_ptr<CURLM, CurlMultiDeleter>;
using CurlSlist = std::unique_ptr<curl_slist, CurlSlistDeleter>;
using FileHandle = std::unique_ptr<std::FILE, FileDeleter>;

}  // namespace platform
