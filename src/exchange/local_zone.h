#pragma once

#include <string>

namespace plendra {

// The IANA name of the system's time zone ("Europe/Moscow"): the TZ variable when it names a
// zone, else the zone /etc/localtime links to, else /etc/timezone. Empty when the zone has no
// name libical knows, so that times are written floating.
std::string LocalZoneName();

}  // namespace plendra
