// A drop-down list as the controller sees it: its entries and the selected position.
#pragma once

#include <string>
#include <vector>

namespace quill {

struct ChoiceList {
  std::vector<std::string> entries;
  int selected = -1;  // -1: nothing selected

  std::string SelectedText() const {
    return selected >= 0 && selected < static_cast<int>(entries.size()) ? entries[selected] : std::string();
  }
};

// The four lists of the main window, by their field names.
struct MainLists {
  ChoiceList comboBox1;  // real-time quality
  ChoiceList comboBox2;  // high-quality quality
  ChoiceList comboBox3;  // capture devices
  ChoiceList comboBox4;  // playback devices
};

}  // namespace quill
