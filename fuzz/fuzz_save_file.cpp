// Save files: the bytes as a save record's file, read in overwrite mode, as a new record and as binary.
#include "framework/core/save/save_data.h"
#include "fuzz/fuzz_support.h"

namespace {

using namespace TovrinTools::Core::Save;

struct Slot {
    std::string name;
    float time = 0.0f;
    std::vector<int> marks;
    static void Describe(engine::TypeBuilder<Slot>& t) {
        t.Field("name", &Slot::name).Field("time", &Slot::time).Field("marks", &Slot::marks);
    }
};

class Progress : public SaveData<Progress> {
public:
    enum class Rank : int32_t { Novice = 0, Master = 3 };
    int level = 1;
    float volume = 0.5f;
    bool done = false;
    std::string player = "anon";
    Rank rank = Rank::Novice;
    std::vector<std::string> names;
    Slot slot;
    std::vector<Slot> slots;
    static void Describe(engine::TypeBuilder<Progress>& t) {
        t.Field("level", &Progress::level)
            .Field("volume", &Progress::volume)
            .Field("done", &Progress::done)
            .Field("player", &Progress::player)
            .Field("rank", &Progress::rank)
            .Field("names", &Progress::names)
            .Field("slot", &Progress::slot)
            .Field("slots", &Progress::slots);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::Prepare();
    static const bool registered = [] {
        engine::TypeRegistry::Instance().Register<Slot>("Fuzz.Slot", "Fuzz");
        TovrinTools::Core::Save::RegisterSaveData<Progress>("Fuzz.Progress", "Fuzz");
        return true;
    }();
    (void)registered;
    const std::string path = (fuzzsupport::ScratchDir() / "slot.save").string();
    fuzzsupport::WriteFile(path, fuzzsupport::Text(data, size));
    auto record = Progress::Create(FileConfiguration(path));
    record->Load();
    SaveManager<Progress>::Load(path);
    SerializationManager::LoadFromBinary(path);
    return 0;
}
