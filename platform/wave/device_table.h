// The numbered devices of one direction for a back end whose devices come and go (a sound
// server's). Number 0 is the system's default. A device keeps its number for the life of the
// process: one that goes away stays listed (and no longer opens) and gets its number back when
// it returns; one seen for the first time is appended. So a number that a front end or the
// engine holds always means the same device, however often the lists are read again.
// Not thread-safe: its back end guards it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mb::wave {

struct ListedDevice {
  std::string key;   // how the back end opens it (empty for the default)
  std::string name;  // how it is shown (the name first seen)
};

class DeviceTable {
 public:
  explicit DeviceTable(std::string defaultName) : devices_{{"", std::move(defaultName)}} {}

  // Appends the devices of `present` whose key is not listed yet, in their order.
  void Merge(const std::vector<ListedDevice>& present);

  int32_t Count() const { return static_cast<int32_t>(devices_.size()); }
  // Device `number`, which must be below Count().
  const ListedDevice& Device(int32_t number) const { return devices_[static_cast<size_t>(number)]; }
  // The name of the device listed under `key`; empty when none is.
  std::string NameOf(const std::string& key) const;

 private:
  std::vector<ListedDevice> devices_;
};

}  // namespace mb::wave
