#pragma once

namespace orlix {

class KeyValueStore;
class StoreMessages;

// Tells the user in a snack bar, in the view's language, that this run's
// settings cannot be saved and where; nothing while they can.
void showUnsavedSettingsNotice(const KeyValueStore &store, const StoreMessages &messages);

} // namespace orlix
