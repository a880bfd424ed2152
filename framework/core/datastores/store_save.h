#pragma once
// The save record of a saveable store: one JSON text per element, keyed by the element's GUID.

#include <string>
#include <vector>

#include "framework/core/save/save_data.h"

namespace TovrinTools::Core::DesignPatterns::Datastores {

class StoreSave : public Save::SaveData<StoreSave> {
public:
    class Data {
    public:
        Data() = default;
        explicit Data(std::string guid) : guid(std::move(guid)) {}
        const std::string& Guid() const { return guid; }
        const std::string& Value() const { return value; }
        void SetValue(std::string v) { value = std::move(v); }
        static void Describe(engine::TypeBuilder<Data>& t);

    private:
        std::string guid;
        std::string value;
    };

    // The value stored for `_guid`; empty when there is none.
    std::string GetData(const std::string& _guid) const;
    // Sets the value of the first entry for `_guid`, appending an entry when there is none (memory only).
    void SetData(const std::string& _guid, const std::string& _data);

    const std::vector<Data>& Datas() const { return datas; }
    static void Describe(engine::TypeBuilder<StoreSave>& t);

private:
    std::vector<Data> datas;
};

} // namespace TovrinTools::Core::DesignPatterns::Datastores
