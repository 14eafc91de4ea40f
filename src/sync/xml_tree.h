#pragma once

#include "storage/result.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plendra {

// One element of a server's XML answer: its namespace URI, local name, the text directly
// inside it and its child elements. Prefixes are gone: "D:href" and "href" in the DAV:
// namespace are the same element.
struct XmlElement {
    std::string ns;
    std::string name;
    std::string text;
    std::vector<XmlElement> children;
    // Attributes outside any namespace (name="VEVENT"), by local name.
    std::vector<std::pair<std::string, std::string>> attributes;

    bool Is(std::string_view element_ns, std::string_view element_name) const {
        return ns == element_ns && name == element_name;
    }
    // The first child of that name, or null.
    const XmlElement* Child(std::string_view element_ns, std::string_view element_name) const;
    // The value of an attribute outside any namespace, empty when it is missing.
    std::string Attribute(std::string_view attribute_name) const;
};

// Bounds on an answer, so that a hostile server costs a refusal, not the memory.
struct XmlLimits {
    std::size_t max_bytes = 64 << 20;
    std::size_t max_depth = 64;
    std::size_t max_elements = 1'000'000;
};

// The root element of an XML document. No document type is accepted (WebDAV answers never
// have one, and entity declarations are how a small answer grows into gigabytes), nothing is
// loaded from the network, and the bounds hold while the document is read.
Result<XmlElement> ParseXml(std::string_view document, XmlLimits limits = {});

}  // namespace plendra
