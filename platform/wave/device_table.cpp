/*
 * Looks up and extends the table by key, skipping slot 0, which the constructor always fills with
 * the default.
 */
#include "platform/wave/device_table.h"

#include <algorithm>

namespace mb::wave {

void DeviceTable::Merge(const std::vector<ListedDevice>& present) {
  for (const ListedDevice& device : present) {
    const bool known = std::any_of(devices_.begin() + 1, devices_.end(),
                                   [&device](const ListedDevice& d) { return d.key == device.key; });
    // Checked against the growing table, so a key listed twice in present is appended once.
    if (!known) devices_.push_back(device);
  }
}

std::string DeviceTable::NameOf(const std::string& key) const {
  const auto at = std::find_if(devices_.begin() + 1, devices_.end(),
                               [&key](const ListedDevice& d) { return d.key == key; });
  return at == devices_.end() ? std::string() : at->name;
}

}  // namespace mb::wave
