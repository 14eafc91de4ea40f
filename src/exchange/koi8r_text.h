#pragma once

#include <string>
#include <string_view>

namespace plendra {

// The UTF-8 of a KOI8-R text, as cards of older phones and mail programs are written.
std::string Koi8rToUtf8(std::string_view koi8r);

}  // namespace plendra
