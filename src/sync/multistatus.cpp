/*
 * Turns the XML body of a WebDAV multistatus answer into plain structs and looks properties up in
 * them. The body is parsed into a tree, a root other than DAV multistatus is refused, and the
 * root's children are walked once, their property elements ending up in the result. A status of 0
 * stands for one that is missing or unreadable; the lookup takes 2xx propstats only, so a property
 * under status 0 counts as not reported.
 */
#include "sync/multistatus.h"

#include "sync/dav_names.h"

#include <cctype>

namespace plendra {
namespace {

std::string Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

int ChildStatus(const XmlElement& element) {
    const XmlElement* status = element.Child(kDavNs, "status");
    return status == nullptr ? 0 : StatusCode(status->text);
}

}  // namespace

int StatusCode(std::string_view status_line) {
    const std::size_t space = status_line.find(' ');
    // Three characters must follow the first space. In "HTTP/1.1 404" the space is at 8 and 8 + 4
    // equals the size of 12, so a line without a reason phrase passes; "HTTP/1.1 40" has size 11
    // and gives 0.
    if (space == std::string_view::npos || space + 4 > status_line.size()) {
        return 0;
    }
    int code = 0;
    for (std::size_t i = space + 1; i < space + 4; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(status_line[i]))) {
            return 0;
        }
        code = code * 10 + (status_line[i] - '0');
    }
    return code;
}

// The pointer leads into this response's propstats and lasts only until they are changed or
// destroyed. The first match in document order wins.
const XmlElement* DavResponse::Found(std::string_view ns, std::string_view name) const {
    for (const PropStat& propstat : propstats) {
        if (propstat.status < 200 || propstat.status > 299) {
            continue;
        }
        for (const XmlElement& property : propstat.properties) {
            if (property.Is(ns, name)) {
                return &property;
            }
        }
    }
    return nullptr;
}

std::string DavResponse::FoundText(std::string_view ns, std::string_view name) const {
    const XmlElement* property = Found(ns, name);
    return property == nullptr ? std::string() : Trimmed(property->text);
}

Result<Multistatus> ReadMultistatus(std::string_view body) {
    Result<XmlElement> root = ParseXml(body);
    if (!root) {
        return root.Error();
    }
    XmlElement& tree = root.Value();
    if (!tree.Is(kDavNs, "multistatus")) {
        return Refusal("Сервер прислал не тот ответ: ожидался multistatus WebDAV.");
    }
    Multistatus multistatus;
    for (XmlElement& element : tree.children) {
        if (element.Is(kDavNs, "sync-token")) {
            multistatus.sync_token = Trimmed(element.text);
            continue;
        }
        const XmlElement* href =
            element.Is(kDavNs, "response") ? element.Child(kDavNs, "href") : nullptr;
        if (href == nullptr || Trimmed(href->text).empty()) {
            continue;
        }
        DavResponse response;
        response.href = Trimmed(href->text);
        response.status = ChildStatus(element);
        for (XmlElement& propstat : element.children) {
            if (!propstat.Is(kDavNs, "propstat")) {
                continue;
            }
            PropStat found{.status = ChildStatus(propstat)};
            for (XmlElement& prop : propstat.children) {
                if (prop.Is(kDavNs, "prop")) {
                    // Moved, not copied: the tree is local and these children are not read again,
                    // which is why the loops take non-const references.
                    found.properties = std::move(prop.children);
                }
            }
            response.propstats.push_back(std::move(found));
        }
        multistatus.responses.push_back(std::move(response));
    }
    return multistatus;
}

}  // namespace plendra
