#pragma once

#include "storage/result.h"
#include "sync/xml_tree.h"

#include <string>
#include <string_view>
#include <vector>

namespace plendra {

// The properties one propstat of a response reports, with that propstat's status.
struct PropStat {
    int status = 0;
    std::vector<XmlElement> properties;
};

// One resource of a multistatus answer.
struct DavResponse {
    std::string href;  // verbatim, as the server wrote it
    int status = 0;    // the response's own status, 0 when it reports propstats instead
    std::vector<PropStat> propstats;

    // The property the server reported with a 2xx status, or null.
    const XmlElement* Found(std::string_view ns, std::string_view name) const;
    // The text of such a property, empty when there is none.
    std::string FoundText(std::string_view ns, std::string_view name) const;
};

struct Multistatus {
    std::vector<DavResponse> responses;
    std::string sync_token;  // of a sync-collection report, else empty
};

// A 207 answer's body. Responses without an href are dropped: nothing could be done with them.
Result<Multistatus> ReadMultistatus(std::string_view body);

// The code of a status line such as "HTTP/1.1 404 Not Found"; 0 when it holds none.
int StatusCode(std::string_view status_line);

}  // namespace plendra
