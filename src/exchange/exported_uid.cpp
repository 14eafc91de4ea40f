// Apart from the other texts of exchange_text.h: minting a UID needs libcrypto, which the
// commands of plendra-cli that only read texts do not load.

#include "exchange/exchange_text.h"
#include "storage/integer_text.h"

namespace plendra {

std::string ExportedUid(RecordIdentities& identities, RecordKind kind, std::string_view number) {
    const std::optional<long long> value = TryParseInteger(number);
    return value ? identities.UidOrNew(kind, *value) : NewUuid();
}

}  // namespace plendra
