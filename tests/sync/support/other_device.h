#pragma once

#include <string>
#include <utility>
#include <vector>

namespace plendra::test {

struct RawAnswer {
    long status = 0;
    std::string etag;
    std::string body;
};

// The other device of a sync test: plain WebDAV requests made with libcurl here, through none
// of the program's own HTTP, XML or DAV code, so that the program is checked against what a
// second client does to the server.
class OtherDevice {
  public:
    OtherDevice(std::string user, std::string password);

    RawAnswer Send(const std::string& method, const std::string& url, const std::string& body = {},
                   const std::vector<std::pair<std::string, std::string>>& headers = {}) const;
    RawAnswer Put(const std::string& url, const std::string& body) const;
    RawAnswer Delete(const std::string& url) const;
    RawAnswer MakeCalendar(const std::string& url) const;
    RawAnswer MakeAddressBook(const std::string& url) const;

  private:
    std::string user_;
    std::string password_;
};

// A one-event calendar and a one-card address book item with that UID and summary or name.
std::string EventBody(const std::string& uid, const std::string& summary);
std::string CardBody(const std::string& uid, const std::string& name);

}  // namespace plendra::test
