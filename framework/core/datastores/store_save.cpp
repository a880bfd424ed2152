/*
 * Looks values up by a linear scan for the GUID, reading and writing the first match, so a
 * duplicate entry further on is left untouched.
 */
#include "framework/core/datastores/store_save.h"

namespace TovrinTools::Core::DesignPatterns::Datastores {

std::string StoreSave::GetData(const std::string& _guid) const {
    for (const Data& d : datas)
        if (d.Guid() == _guid)
            return d.Value();
    // An entry holding an empty value reads the same as no entry.
    return "";
}

void StoreSave::SetData(const std::string& _guid, const std::string& _data) {
    for (Data& d : datas)
        if (d.Guid() == _guid) {
            d.SetValue(_data);
            return;
        }
    datas.emplace_back(_guid).SetValue(_data);
}

void StoreSave::Data::Describe(engine::TypeBuilder<Data>& t) {
    t.Field("guid", &Data::guid).Field("value", &Data::value);
}

void StoreSave::Describe(engine::TypeBuilder<StoreSave>& t) {
    t.Field("datas", &StoreSave::datas);
}

} // namespace TovrinTools::Core::DesignPatterns::Datastores
