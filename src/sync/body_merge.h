#pragma once

#include "sync/sync_state.h"

#include <string>
#include <string_view>

namespace plendra {

// A local edit merged into the body a server last sent, line by line.
struct BodyMerge {
    ItemKind kind = ItemKind::Event;
    // The server's last body.
    std::string_view server;
    // The export of what the server's body imports as; empty when it imports as no record.
    std::string_view base;
    // The export of the record now.
    std::string_view now;
    // The zone of the exports' times, whose VTIMEZONE a taken time needs; empty for floating.
    std::string_view zone;
    // The UTC time of the upload ("20270105T030000Z"), for the LAST-MODIFIED or REV the server's
    // body has.
    std::string_view stamp;
    // The record's alarm whatever the base says (the server's may ring relative to an end that
    // moved).
    bool take_alarm = false;
    // False: every property the program writes is the record's, the base left aside.
    bool trust_base = true;
};

// The server's body with each property the program writes (a VALARM block as one) taken from
// the record where base and now differ, kept where they agree; the properties the program does
// not write, the UID and every other component stay as the server had them, byte for byte. A
// start taken takes the end along (DTEND or DURATION), since the two go together; a task taken
// back from done loses its COMPLETED and PERCENT-COMPLETE; a VTIMEZONE the taken times need is
// added. Empty when the server's body holds no component of the kind.
std::string MergedBody(const BodyMerge& merge);

}  // namespace plendra
