// An in-memory collection behind the protocol layer's interface, for the engine's tests: it
// keeps resources by href with etags and a change log for sync tokens, and fails when told
// to (a request that never arrives, or one that arrives and whose answer is lost).
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "sync/dav/dav_client.h"

namespace synctest {

class FakeCollection : public dav::CollectionClient {
public:
    explicit FakeCollection(std::string base = "/book/") : base_(std::move(base)) {}

    struct Stored {
        std::string etag;
        std::string bytes;
    };
    std::map<std::string, Stored> items;  // by href
    bool offersSyncToken = true;
    // The request numbered so (counted from 1 over all requests) and all after it fail as
    // Unreachable; applied: that one reaches the server first (its answer is lost).
    long failAt = 0;
    bool failApplied = false;
    // The next update or remove of these hrefs finds someone else's change first (412): a
    // line no row shows ("X-OTHER:changed") added.
    std::set<std::string> changedMeanwhile;
    long requests = 0;

    // The server's side changed by someone else.
    std::string put(const std::string& name, const std::string& bytes)
    {
        const std::string href = base_ + name;
        items[href] = {nextEtag(), bytes};
        log_.push_back({href, false});
        return href;
    }
    void erase(const std::string& href)
    {
        items.erase(href);
        log_.push_back({href, true});
    }

    dav::Error list(const std::string& token, dav::Listing& out) override
    {
        dav::Error e;
        if (failing(e, false))
            return e;
        out = {};
        size_t since = 0;
        const bool known = offersSyncToken && parseToken(token, since);
        if (!known) {
            for (const auto& [href, item] : items)
                out.changed.push_back({href, item.etag, {}});
            out.complete = true;
        } else {
            std::set<std::string> seen;
            for (size_t i = log_.size(); i-- > since;) {
                const auto& [href, removed] = log_[i];
                if (!seen.insert(href).second)
                    continue;
                auto it = items.find(href);
                if (it == items.end())
                    out.removed.push_back(href);
                else
                    out.changed.push_back({href, it->second.etag, {}});
            }
        }
        if (offersSyncToken)
            out.syncToken = "token-" + std::to_string(log_.size());
        return {};
    }
    dav::Error fetch(const std::vector<std::string>& hrefs, std::vector<dav::Resource>& out) override
    {
        dav::Error e;
        if (failing(e, false))
            return e;
        for (const std::string& h : hrefs)
            if (auto it = items.find(h); it != items.end())
                out.push_back({h, it->second.etag, it->second.bytes});
        return {};
    }
    dav::Error create(const std::string& name, const std::string& bytes, dav::Resource& out) override
    {
        dav::Error e;
        const std::string href = base_ + name;
        if (items.count(href))
            return failing(e, false) ? e : dav::Error{dav::Error::Precondition, 412, "taken"};
        if (failing(e, true, [&] { put(name, bytes); }))
            return e;
        put(name, bytes);
        out = {href, items[href].etag, {}};
        return {};
    }
    dav::Error update(const std::string& href, const std::string& etag, const std::string& bytes,
                      std::string& newEtag) override
    {
        dav::Error e;
        if (changedMeanwhile.erase(href) && items.count(href)) {
            // Someone else's edit got there first: a line no row shows.
            std::string b = items[href].bytes;
            const size_t end = b.rfind("END:V");
            b.insert(end == std::string::npos ? b.size() : end, "X-OTHER:changed\r\n");
            items[href] = {nextEtag(), b};
            log_.push_back({href, false});
        }
        auto it = items.find(href);
        if (it == items.end())
            return failing(e, false) ? e : dav::Error{dav::Error::NotFound, 404, "gone"};
        if (it->second.etag != etag)
            return failing(e, false) ? e : dav::Error{dav::Error::Precondition, 412, "changed"};
        auto apply = [&] {
            items[href] = {nextEtag(), bytes};
            log_.push_back({href, false});
        };
        if (failing(e, true, apply))
            return e;
        apply();
        newEtag = items[href].etag;
        return {};
    }
    dav::Error remove(const std::string& href, const std::string& etag) override
    {
        dav::Error e;
        if (changedMeanwhile.erase(href) && items.count(href)) {
            items[href].etag = nextEtag();
            log_.push_back({href, false});
        }
        auto it = items.find(href);
        if (it != items.end() && it->second.etag != etag)
            return failing(e, false) ? e : dav::Error{dav::Error::Precondition, 412, "changed"};
        if (failing(e, true, [&] { erase(href); }))
            return e;
        if (it != items.end())
            erase(href);
        return {};
    }
    long requestCount() const override { return requests; }

private:
    template <typename Apply = void (*)()>
    bool failing(dav::Error& e, bool writes, Apply apply = [] {})
    {
        ++requests;
        if (failAt == 0 || requests < failAt)
            return false;
        if (writes && failApplied && requests == failAt)
            apply();
        e = {dav::Error::Unreachable, 0, "The server 127.0.0.1 does not answer."};
        return true;
    }
    std::string nextEtag() { return "\"e" + std::to_string(++etags_) + "\""; }
    static bool parseToken(const std::string& token, size_t& since)
    {
        if (token.rfind("token-", 0) != 0)
            return false;
        since = std::stoul(token.substr(6));
        return true;
    }

    std::string base_;
    long etags_ = 0;
    std::vector<std::pair<std::string, bool>> log_;
};

}  // namespace synctest
