/*
 * Finds the calendars or address books an account has on its server, and makes a new one there
 * when asked. LookAt asks one address what it is and follows principals from it; Explore adds the
 * well-known address as a second chance. DiscoverCollections and FindHomeSet both start from
 * Explore and differ in what they take from its answer. CreateCollection works below a home set
 * and reads the new collection back through DiscoverCollections. Nothing is kept between calls:
 * hrefs are resolved against the base of the answer that brought them.
 */
#include "sync/discovery.h"

#include "sync/dav_names.h"

#include <optional>

namespace plendra {
namespace {

const char* HomeSetName(CollectionKind kind) {
    return kind == CollectionKind::Calendar ? "calendar-home-set" : "addressbook-home-set";
}

// Goes together with HomeSetName: LookAt asks for the pair, and the name under the other namespace
// would match nothing.
const char* HomeSetNs(CollectionKind kind) {
    return kind == CollectionKind::Calendar ? kCalDavNs : kCardDavNs;
}

// Without the slash a relative name would replace the last segment: "new/" against /dav/home gives
// /dav/new/, against /dav/home/ it gives /dav/home/new/. The query is left as it was.
DavUrl AsCollection(DavUrl url) {
    if (url.path.empty() || url.path.back() != '/') {
        url.path += '/';
    }
    return url;
}

// The href inside a property such as current-user-principal, read against base.
std::optional<DavUrl> HrefIn(const XmlElement* property, const DavUrl& base) {
    const XmlElement* href = property == nullptr ? nullptr : property->Child(kDavNs, "href");
    if (href == nullptr || href->text.empty()) {
        return std::nullopt;
    }
    Result<DavUrl> url = ResolveReference(base, href->text);
    return url ? std::optional<DavUrl>(AsCollection(*url)) : std::nullopt;
}

std::optional<DavCollection> ReadCollection(const DavResponse& response, const DavUrl& base,
                                            CollectionKind kind) {
    const XmlElement* type = response.Found(kDavNs, "resourcetype");
    const bool calendar = kind == CollectionKind::Calendar;
    if (type == nullptr || type->Child(calendar ? kCalDavNs : kCardDavNs,
                                       calendar ? "calendar" : "addressbook") == nullptr) {
        return std::nullopt;
    }
    Result<DavUrl> url = ResolveReference(base, response.href);
    if (!url) {
        return std::nullopt;
    }
    DavCollection collection{.url = AsCollection(*url), .kind = kind};
    collection.display_name = response.FoundText(kDavNs, "displayname");
    const XmlElement* components = response.Found(kCalDavNs, "supported-calendar-component-set");
    // A calendar that lists only VTODO ends with events false and tasks true, one that lists only
    // VJOURNAL with both false. No list, or an empty one, sets both true for a calendar; an
    // address book gets both false.
    if (calendar && components != nullptr && !components->children.empty()) {
        for (const XmlElement& component : components->children) {
            collection.events |= component.Attribute("name") == "VEVENT";
            collection.tasks |= component.Attribute("name") == "VTODO";
        }
    } else {
        collection.events = collection.tasks = calendar;
    }
    return collection;
}

// What a first look at an address finds: the collection it is, or the home set.
struct AddressLook {
    std::optional<DavCollection> collection;
    std::optional<DavUrl> home_set;
};

// hops bounds the principals followed: a server could name them in a circle.
Result<AddressLook> LookAt(DavClient& dav, const DavUrl& address, CollectionKind kind,
                           DavStatusError* refused, int hops = 3) {
    Result<DavAnswer> answer = dav.Propfind(address, 0, AddressPropfind(kind), refused);
    if (!answer) {
        return answer.Error();
    }
    AddressLook look;
    for (const DavResponse& response : answer->multistatus.responses) {
        look.collection = ReadCollection(response, answer->base, kind);
        if (look.collection) {
            return look;
        }
        look.home_set = HrefIn(response.Found(HomeSetNs(kind), HomeSetName(kind)), answer->base);
        if (look.home_set) {
            return look;
        }
        const std::optional<DavUrl> principal =
            HrefIn(response.Found(kDavNs, "current-user-principal"), answer->base);
        // With hops at 3 a chain of principals costs at most four requests: the address, then
        // those with hops 2, 1 and 0, where the chain ends. A principal equal to the address just
        // asked is not followed, since it would lead nowhere new.
        if (principal && principal->Text() != AsCollection(answer->base).Text() && hops > 0) {
            return LookAt(dav, *principal, kind, refused, hops - 1);
        }
    }
    return look;
}

// A look at the address and, when it leads nowhere, at the server's well-known address. An
// address that is missing or refuses the password is reported as such: the collections of the
// well-known address must not stand in for a collection that is gone.
Result<AddressLook> Explore(DavClient& dav, const DavUrl& address, CollectionKind kind) {
    DavStatusError refused;
    Result<AddressLook> look = LookAt(dav, address, kind, &refused);
    if (look && (look->collection || look->home_set)) {
        return look;
    }
    // A 404 for a longer path ends the search, while a 404 for "/" does not: a server may have
    // nothing at its root and still serve the well-known address. Other failures, a 405 for one,
    // also go on to it, and their error is kept in look for the end.
    const bool final = refused.status == 401 || (refused.status == 404 && address.path != "/");
    if (!look && final) {
        return look.Error();
    }
    const Result<DavUrl> well_known = ResolveReference(
        address, kind == CollectionKind::Calendar ? "/.well-known/caldav" : "/.well-known/carddav");
    if (well_known) {
        // No status is asked for here: a failure at the well-known address is dropped, and the
        // error of the address the caller gave is reported instead.
        Result<AddressLook> known = LookAt(dav, *well_known, kind, nullptr);
        if (known && (known->collection || known->home_set)) {
            return known;
        }
    }
    if (!look) {
        return look.Error();
    }
    return Refusal(std::string("По адресу ") + address.Text() + " не найдено " +
                   (kind == CollectionKind::Calendar ? "календарей CalDAV."
                                                     : "адресных книг "
                                                       "CardDAV."));
}

Result<std::vector<DavCollection>> ListHome(DavClient& dav, const DavUrl& home,
                                            CollectionKind kind) {
    Result<DavAnswer> answer = dav.Propfind(home, 1, CollectionsPropfind());
    if (!answer) {
        return answer.Error();
    }
    std::vector<DavCollection> collections;
    // Depth 1 covers the home and its direct members alike; ReadCollection drops those that are
    // not of kind. A home without any gives an empty list, not an error.
    for (const DavResponse& response : answer->multistatus.responses) {
        if (std::optional<DavCollection> collection =
                ReadCollection(response, answer->base, kind)) {
            collections.push_back(std::move(*collection));
        }
    }
    return collections;
}

}  // namespace

Result<std::vector<DavCollection>> DiscoverCollections(DavClient& dav, const DavUrl& address,
                                                       CollectionKind kind) {
    Result<AddressLook> look = Explore(dav, address, kind);
    if (!look) {
        return look.Error();
    }
    if (look->collection) {
        return std::vector<DavCollection>{std::move(*look->collection)};
    }
    // Explore succeeds only with a collection or a home set, so without a collection the home set
    // is there to dereference.
    return ListHome(dav, *look->home_set, kind);
}

Result<DavUrl> FindHomeSet(DavClient& dav, const DavUrl& address, CollectionKind kind) {
    Result<AddressLook> look = Explore(dav, address, kind);
    if (!look) {
        return look.Error();
    }
    // LookAt stops at a collection before it reads a home set, so an address that is a collection
    // arrives here without one.
    if (!look->home_set) {
        return Refusal("Адрес " + address.Text() +
                       " указывает на саму коллекцию; новую коллекцию там не создать.");
    }
    return std::move(*look->home_set);
}

Result<DavCollection> CreateCollection(DavClient& dav, const DavUrl& home, CollectionKind kind,
                                       std::string_view display_name) {
    // Any member of the home takes its name, whatever its kind.
    const Result<DavAnswer> members = dav.Propfind(home, 1, EtagsPropfind());
    if (!members) {
        return members.Error();
    }
    const std::string method = kind == CollectionKind::Calendar ? "MKCALENDAR" : "MKCOL";
    for (int attempt = 1; attempt <= 20; ++attempt) {
        const std::string name =
            attempt == 1 ? "plendra/" : "plendra-" + std::to_string(attempt) + "/";
        Result<DavUrl> url = ResolveReference(AsCollection(home), name);
        if (!url) {
            return url.Error();
        }
        bool taken = false;
        for (const DavResponse& member : members->multistatus.responses) {
            // Compared decoded and with a closing slash, so that a member listed as
            // /home/%70lendra takes the name plendra/ as well, and the next attempt tries
            // plendra-2/.
            const Result<DavUrl> member_url = ResolveReference(members->base, member.href);
            taken |=
                member_url && DecodedPath(AsCollection(*member_url).path) == DecodedPath(url->path);
        }
        if (taken) {
            continue;
        }
        const Result<void> made =
            dav.MakeCollection(method, *url, MakeCollectionBody(kind, display_name));
        // A failure to make it is final: later names are tried only when the listing shows the
        // earlier ones taken.
        if (!made) {
            return made.Error();
        }
        Result<std::vector<DavCollection>> created = DiscoverCollections(dav, *url, kind);
        if (!created) {
            return created.Error();
        }
        return std::move(created->front());
    }
    return Refusal("В " + home.Text() + " заняты все имена для новой коллекции.");
}

}  // namespace plendra
