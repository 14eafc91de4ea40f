/*
 * Parses a server's XML answer into a tree of XmlElement using libxml2's push parser and its SAX2
 * callbacks. ParseXml feeds the document in pieces; OnStart, OnText and OnEnd grow the tree in a
 * TreeBuilder, whose stack of open elements shows where new content belongs. A callback that meets
 * a forbidden construct or a passed bound calls Stop, which records the reason and halts the
 * parser. ParseXml looks at that reason before the parser's own verdict and returns the root when
 * neither objects.
 */
#include "sync/xml_tree.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <cstring>

namespace plendra {
namespace {

// libxml2 passes a null URI for an element outside any namespace, which becomes an empty string
// here.
std::string Text(const xmlChar* text) {
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text));
}

// The state of one parse: the tree so far and the elements still open.
struct TreeBuilder {
    xmlParserCtxtPtr context = nullptr;
    XmlLimits limits;
    XmlElement root;
    bool has_root = false;
    std::vector<XmlElement*> open;
    std::size_t elements = 0;
    std::string refusal;

    void Stop(std::string why) {
        // The first reason is kept, so a later callback cannot replace what the user is told.
        if (refusal.empty()) {
            refusal = std::move(why);
        }
        xmlStopParser(context);
    }
};

TreeBuilder& Builder(void* user) {
    return *static_cast<TreeBuilder*>(user);
}

void OnStart(void* user, const xmlChar* local_name, const xmlChar*, const xmlChar* uri, int,
             const xmlChar**, int attribute_count, int, const xmlChar** attributes) {
    TreeBuilder& builder = Builder(user);
    if (!builder.refusal.empty()) {
        return;
    }
    // With a bound of 64, an element is refused when 64 are already open, so the 64th level is
    // still accepted.
    if (builder.open.size() >= builder.limits.max_depth) {
        builder.Stop("вложенность глубже " + std::to_string(builder.limits.max_depth));
        return;
    }
    // Counts elements of the whole document, closed ones included; the one that reaches the bound
    // exactly is accepted.
    if (++builder.elements > builder.limits.max_elements) {
        builder.Stop("больше " + std::to_string(builder.limits.max_elements) + " элементов");
        return;
    }
    XmlElement* element = nullptr;
    if (builder.open.empty()) {
        builder.has_root = true;
        element = &builder.root;
    } else {
        // The parent stays where it is: its own parent takes no child while it is open.
        element = &builder.open.back()->children.emplace_back();
    }
    element->ns = Text(uri);
    element->name = Text(local_name);
    // Five pointers an attribute: local name, prefix, URI, value, end of value.
    for (int i = 0; i < attribute_count; ++i) {
        const xmlChar** attribute = attributes + 5 * i;
        // Attributes with a namespace URI are left out. The value is not zero-terminated, so its
        // length comes from the two pointers.
        if (attribute[2] == nullptr) {
            element->attributes.emplace_back(
                Text(attribute[0]), std::string(reinterpret_cast<const char*>(attribute[3]),
                                                std::size_t(attribute[4] - attribute[3])));
        }
    }
    // The element stays on the stack until OnEnd, and text that arrives meanwhile goes to the
    // innermost one.
    builder.open.push_back(element);
}

void OnEnd(void* user, const xmlChar*, const xmlChar*, const xmlChar*) {
    TreeBuilder& builder = Builder(user);
    if (!builder.open.empty()) {
        builder.open.pop_back();
    }
}

void OnText(void* user, const xmlChar* text, int length) {
    TreeBuilder& builder = Builder(user);
    if (!builder.open.empty() && builder.refusal.empty()) {
        // The parser may deliver one run of text in several calls, so this appends. For "a<b/>c"
        // the outer element ends up with the text "ac".
        builder.open.back()->text.append(reinterpret_cast<const char*>(text), std::size_t(length));
    }
}

void OnDocumentType(void* user, const xmlChar*, const xmlChar*, const xmlChar*) {
    Builder(user).Stop("объявление типа документа");
}

void OnEntityDeclaration(void* user, const xmlChar*, int, const xmlChar*, const xmlChar*,
                         xmlChar*) {
    Builder(user).Stop("объявление сущности");
}

// libxml2 would print its complaints on standard error; the refusal says enough.
void Quiet(void*, xmlErrorPtr) {}
void QuietGeneric(void*, const char*, ...) {}

// Encoding errors bypass the parser's own handler and go to the generic one, which is the
// calling thread's own; it is silenced for the parse and given back afterwards.
class QuietGenericErrors {
  public:
    // Saves the handler together with its context, because the two are set as a pair and must be
    // given back as one.
    QuietGenericErrors() : handler_(xmlGenericError), context_(xmlGenericErrorContext) {
        xmlSetGenericErrorFunc(nullptr, QuietGeneric);
    }
    ~QuietGenericErrors() { xmlSetGenericErrorFunc(context_, handler_); }
    QuietGenericErrors(const QuietGenericErrors&) = delete;
    QuietGenericErrors& operator=(const QuietGenericErrors&) = delete;

  private:
    xmlGenericErrorFunc handler_;
    void* context_;
};

}  // namespace

// Looks at direct children, not deeper ones. The pointer leads into children, so it is valid while
// that vector is unchanged.
const XmlElement* XmlElement::Child(std::string_view element_ns,
                                    std::string_view element_name) const {
    for (const XmlElement& child : children) {
        if (child.Is(element_ns, element_name)) {
            return &child;
        }
    }
    return nullptr;
}

// An attribute present with an empty value gives the same result as a missing one.
std::string XmlElement::Attribute(std::string_view attribute_name) const {
    for (const auto& [name, value] : attributes) {
        if (name == attribute_name) {
            return value;
        }
    }
    return {};
}

Result<XmlElement> ParseXml(std::string_view document, XmlLimits limits) {
    const auto refused = [](const std::string& why) {
        return Refusal("Сервер прислал негодный ответ XML (" + why + ").");
    };
    if (document.size() > limits.max_bytes) {
        // The shift by 20 turns bytes into mebibytes: 67108864 is shown as 64.
        return refused("больше " + std::to_string(limits.max_bytes >> 20) + " МБ");
    }
    xmlSAXHandler handler;
    // Callbacks that are not set below must be null, which libxml2 takes as not wanted.
    std::memset(&handler, 0, sizeof handler);
    // Without this mark libxml2 would not call the namespace-aware element callbacks.
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = OnStart;
    handler.endElementNs = OnEnd;
    handler.characters = OnText;
    handler.cdataBlock = OnText;
    handler.internalSubset = OnDocumentType;
    handler.externalSubset = OnDocumentType;
    handler.entityDecl = OnEntityDeclaration;
    handler.serror = Quiet;

    const QuietGenericErrors quiet;
    TreeBuilder builder;
    builder.limits = limits;
    xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&handler, &builder, nullptr, 0, nullptr);
    if (context == nullptr) {
        return Failure("Не удалось разобрать ответ сервера: не хватает памяти.");
    }
    // No data was passed when the context was created, so no callback has run yet that could need
    // this pointer in Stop.
    builder.context = context;
    xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // Fed in pieces of at most 1 MiB: libxml2 takes an int length.
    constexpr std::size_t kPiece = 1 << 20;
    std::size_t offset = 0;
    int status = 0;
    // The body runs at least once, so an empty document still reaches the parser with the closing
    // flag and is rejected there. A document of 2.5 MiB goes in as 1, 1 and 0.5 MiB, the flag set
    // on the third piece.
    do {
        const std::size_t length = std::min(kPiece, document.size() - offset);
        const bool last = offset + length == document.size();
        status = xmlParseChunk(context, document.data() + offset, int(length), last ? 1 : 0);
        offset += length;
        if (last) {
            break;
        }
    } while (status == 0 && builder.refusal.empty());
    // wellFormed must be read before the context is freed.
    const bool well_formed = context->wellFormed != 0 && status == 0;
    xmlFreeParserCtxt(context);
    // Stopping the parser also leaves an error status, so the recorded reason is checked first;
    // otherwise the user would be told of broken markup instead.
    if (!builder.refusal.empty()) {
        return refused(builder.refusal);
    }
    if (!well_formed || !builder.has_root) {
        return refused("разметка нарушена");
    }
    return std::move(builder.root);
}

}  // namespace plendra
