#pragma once

#include <string>
#include <vector>

namespace plendra::cli {

// Each command takes the arguments after its name ("--password-file F" taken out) and returns
// the exit code: 0 done, 1 the file has problems (check; for agenda and search a file that
// decodes only in part or holds a date or a note's count of lines that is no number; for
// encrypt and decrypt a file that cannot be read whole), 2 wrong arguments, a wrong or missing
// password or a file that cannot be read or written, 3 an error nobody foresaw (the message
// says which).
int RunDecode(const std::vector<std::string>& args);
int RunEncode(const std::vector<std::string>& args);
int RunCheck(const std::vector<std::string>& args);
int RunConvert(const std::vector<std::string>& args);
int RunAgenda(const std::vector<std::string>& args);
int RunSearch(const std::vector<std::string>& args);
int RunExportIcs(const std::vector<std::string>& args);
int RunExportVcf(const std::vector<std::string>& args);
// import-ics and import-vcf: 0 when the file was read (whatever it passed over), 1 when nothing
// in it could be imported (the database file unchanged), 2 also when the database file cannot
// be read whole or written, or its program folder is open in the program.
int RunImportIcs(const std::vector<std::string>& args);
int RunImportVcf(const std::vector<std::string>& args);
// sync: 0 when the run went through (conflicts kept and items left on the server included), 1
// when its plan deletes more than a run may without --allow-deletions (nothing sent or written;
// a dry run of such a plan too), 2 also when the program folder is open in the program, the
// server cannot be reached, refuses the account or answers with an error (what was sent until
// then is kept in the state, and the next run goes on from there).
int RunSync(const std::vector<std::string>& args);
int RunEncrypt(const std::vector<std::string>& args);
int RunDecrypt(const std::vector<std::string>& args);

inline constexpr int kExitDone = 0;
inline constexpr int kExitProblems = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitFailure = 3;

}  // namespace plendra::cli
