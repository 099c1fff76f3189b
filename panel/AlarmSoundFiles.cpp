// The user's own alarm sounds: imported into the alarm folder under a free
// name (so the source can go), listed in the sound pop-up after the system
// sounds, and deleted again with the delete button. The engine owns the list
// of imported sounds, which it reads from the folder.

#include "panel/PopoverView.h"

#include "alarm/AlarmManager.h"
#include "core/Paths.h"
#include "platform/sys/Files.h"
#include "platform/ui/Application.h"
#include "platform/ui/OpenPanel.h"

#include <set>

namespace panel {

using alarms::AlarmManager;

namespace {

AlarmManager& engine() { return AlarmManager::shared(); }

// The last part of a path.
std::string fileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name for `fileName` in `dir` that nothing there takes: neither an entry of
// that name (a folder or a dangling link included) nor a file whose key (the
// name without its extension) is the candidate's, whatever its extension, so
// one key never stands for two files. "song.mp3", else "song (1).mp3", else
// "song (2).mp3", ...
std::string freeSoundName(const std::string& dir, const std::string& fileName) {
    std::set<std::string> names, keys;
    for (const std::string& entry : platform::files::list(dir)) {
        names.insert(entry);
        keys.insert(AlarmManager::soundKey(entry));
    }
    const std::string base = AlarmManager::soundKey(fileName);
    const std::string ext = base.size() < fileName.size() ? fileName.substr(base.size()) : std::string();  // ".mp3"
    // The listing holds every entry, links that lead nowhere included.
    auto taken = [&](const std::string& candidate) {
        return names.count(candidate) || keys.count(AlarmManager::soundKey(candidate));
    };
    std::string candidate = fileName;
    for (long n = 1; taken(candidate); ++n) candidate = base + " (" + std::to_string(n) + ")" + ext;
    return candidate;
}

}  // namespace

void PopoverView::fillSoundList(platform::PopUpButton& popup) {
    popup.removeAllItems();
    popup.addItems(AlarmManager::soundNames());
    const auto& imported = engine().customSounds;
    if (imported.empty()) return;
    popup.addSeparator();
    // The keys in ascending order; a key named like a system sound takes that
    // sound's place here (the pop-up holds one item per title).
    for (const auto& [key, path] : imported) popup.addItem(key);
}

void PopoverView::rebuildSoundPopup() {
    if (!alarmSoundPopup) return;
    engine().reloadCustomSounds();
    fillSoundList(*alarmSoundPopup);
}

void PopoverView::updateDeleteBtnState() {
    if (!alarmSoundPopup || !alarmDeleteBtn) return;
    alarmDeleteBtn->setEnabled(engine().customSounds.count(alarmSoundPopup->titleOfSelectedItem()) > 0);
}

void PopoverView::alarmChooseFile() {
    auto dialog = platform::OpenPanel::make();
    dialog->canChooseFiles = true;
    dialog->canChooseDirectories = false;
    dialog->allowsMultipleSelection = false;
    dialog->allowedExtensions = alarms::ALARM_SOUND_EXTENSIONS;
    dialog->title = "选择闹铃音频文件";
    // Modeless; the dialog keeps itself until it answered.
    std::weak_ptr<platform::OpenPanel> weakDialog = dialog;
    auto weak = weakPanel();
    dialog->begin([weak, weakDialog](platform::ModalResponse response) {
        auto self = weak.lock();
        auto answered = weakDialog.lock();
        if (!self || !answered || response != platform::ModalResponse::OK) return;
        if (auto path = answered->url()) self->importAlarmFile(*path);
    });
}

void PopoverView::importAlarmFile(const std::string& path) {
    const std::string& dir = core::ALARM_DIR();
    platform::files::createDirectories(dir);  // a failure shows in the copy
    const std::string fileName = fileNameOf(path);
    if (fileName.empty() || fileName == "." || fileName == "..") {
        platform::Application::shared().beep();
        return;
    }
    const std::string name = freeSoundName(dir, fileName);
    // Written under a temporary name and moved into place: a failed copy
    // leaves no half file that the list would show.
    if (!platform::files::copyToNewFile(path, dir + "/" + name)) {
        platform::Application::shared().beep();
        return;
    }
    rebuildSoundPopup();
    if (!alarmSoundPopup) return;
    const int index = alarmSoundPopup->indexOfItem(AlarmManager::soundKey(name));
    alarmSoundPopup->selectItem(index >= 0 ? index : alarmSoundPopup->numberOfItems() - 1);
    alarmSoundChanged(*alarmSoundPopup);
}

void PopoverView::alarmDeleteSound() {
    if (!alarmSoundPopup) return;
    const std::string key = alarmSoundPopup->titleOfSelectedItem();
    if (!engine().customSounds.count(key)) {
        platform::Application::shared().beep();
        return;
    }

    // Deleted at once, without asking, as the button's tooltip promises.
    core::PopoverController& controller = PopoverView::controller();
    AlarmManager& alarm = engine();
    auto it = alarm.customSounds.find(key);
    platform::files::remove(it->second);  // a failure leaves the file listed after the refill
    alarm.customSounds.erase(it);
    alarm.selectedURL.reset();
    alarm.soundName = alarms::ALARM_FALLBACK_SOUND;
    if (controller.state.alarmSound == key) controller.state.alarmSound.reset();
    controller.state.save();
    rebuildSoundPopup();
    if (!alarmSoundPopup) return;
    alarmSoundPopup->selectItemWithTitle(alarms::ALARM_FALLBACK_SOUND);
    alarmSoundChanged(*alarmSoundPopup);
    updateDeleteBtnState();
}

}  // namespace panel
