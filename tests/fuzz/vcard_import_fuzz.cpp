// A vCard file of any bytes, imported into a sound database as the command of the "Сервис"
// menu imports it: it holds every rule of import_checks.h, whether it is refused, imported
// whole or stopped by the user after some cards.
//
// Input: one byte, the number of cards after which the user stops the import (255: never),
// then the file.

#include "exchange/contact_vcard.h"
#include "import_checks.h"
#include "scratch_folder.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace plendra;
    if (size < 1) {
        return 0;
    }
    static const ScratchFolder scratch("plendra-vcard-fuzz");
    const int stopAfter = data[0];
    const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
    DatabaseText text = fuzz::SoundDatabase();
    fuzz::PrepareFolder(scratch.Path(), text);
    fuzz::CheckImport(text, scratch.Path(),
                      [&](DatabaseText& changed) -> Result<fuzz::AddedRecords> {
                          const RecordProgress progress = [stopAfter](int done, int) {
                              return stopAfter == 255 || done < stopAfter;
                          };
                          const Result<VCardImport> added =
                              ImportVCards(changed, file, "fuzz.vcf", scratch.Path(), {}, progress);
                          if (!added) {
                              return added.Error();
                          }
                          fuzz::AddedRecords records{};
                          records[std::size_t(RecordKind::Contact)] = std::size_t(added->contacts);
                          return records;
                      });
    return 0;
}
