// Datastore records: the bytes as a saveable store's file, then every element's stored text read back as
// its element record.
#include "framework/core/datastores/element_saveable.h"
#include "framework/core/datastores/store_save.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace TovrinTools::Core::Save;
using namespace TovrinTools::Core::DesignPatterns::Datastores;

struct GemSave : ElementSave {
    int count = 0;
    bool owned = false;
    std::string colour;
    static void Describe(engine::TypeBuilder<GemSave>& t) {
        t.Field("count", &GemSave::count).Field("owned", &GemSave::owned).Field("colour", &GemSave::colour);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Prepare();
    static const bool registered = [] {
        engine::TypeRegistry::Instance().Register<GemSave>("Fuzz.GemSave", "Fuzz");
        return true;
    }();
    (void)registered;
    const std::string path = (fuzzsupport::ScratchDir() / "store.save").string();
    fuzzsupport::WriteFile(path, fuzzsupport::Text(data, size));
    auto store = SaveData<StoreSave>::Create(FileConfiguration(path));
    if (!store->Load())
        return 0;
    for (const auto& entry : store->Datas()) {
        if (entry.Value().empty())
            continue;
        try {
            engine::JsonSerializer::FromJson<GemSave>(entry.Value(), path + ": element " + entry.Guid());
        } catch (const engine::DataError& e) {
            fuzzsupport::ExpectNamed(e, path);
        }
    }
    return 0;
}
