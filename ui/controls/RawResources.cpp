/*
 * Keeps byte blobs in two maps under one mutex, one keyed by upper-cased name and one by number,
 * each blob held by a shared pointer. Replacing a key's blob moves the old one to Retired, so
 * pointers already handed out stay valid.
 */
#include "ui/controls/RawResources.h"

#include "platform/base/Strings.h"

#include <map>
#include <memory>
#include <mutex>

namespace dcs::smooth {

namespace {
using TBlob = std::shared_ptr<const std::vector<uint8_t>>;

struct Registry {
    std::mutex Lock;
    std::map<std::string, TBlob> Named;
    std::map<int, TBlob> Numbered;
    // Replaced blobs stay alive: a caller may still hold the pointer it was given.
    std::vector<TBlob> Retired;

    template <class Key> void Put(std::map<Key, TBlob>& Items, const Key& K, std::vector<uint8_t> Bytes)
    {
        std::lock_guard<std::mutex> g(Lock);
        // operator[] makes an empty slot for a new key, so only a real previous blob is retired.
        TBlob& slot = Items[K];
        if (slot)
            Retired.push_back(slot);
        slot = std::make_shared<const std::vector<uint8_t>>(std::move(Bytes));
    }
    template <class Key> const std::vector<uint8_t>* Find(const std::map<Key, TBlob>& Items, const Key& K)
    {
        std::lock_guard<std::mutex> g(Lock);
        auto it = Items.find(K);
        // The returned pointer outlives the lock because the blob stays owned by the map or by
        // Retired.
        return it == Items.end() ? nullptr : it->second.get();
    }
};

Registry& Get()
{
    static Registry r;
    return r;
}

}  // namespace

void RegisterRawResource(const std::string& Name, std::vector<uint8_t> Bytes)
{
    // Upper-casing here and in the lookup makes "logo" and "LOGO" one entry.
    Get().Put(Get().Named, UpperCase(Name), std::move(Bytes));
}

const std::vector<uint8_t>* FindRawResource(const std::string& Name)
{
    return Get().Find(Get().Named, UpperCase(Name));
}

void RegisterRawResource(int ID, std::vector<uint8_t> Bytes) { Get().Put(Get().Numbered, ID, std::move(Bytes)); }

const std::vector<uint8_t>* FindRawResource(int ID) { return Get().Find(Get().Numbered, ID); }

}  // namespace dcs::smooth
