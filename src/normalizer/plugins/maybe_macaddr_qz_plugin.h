// "maybe_macaddr" (text): "macaddr" under another name; the body never looks at the name.
#pragma once

#include "normalizer/plugins/macaddr_qz_plugin.h"

namespace zv::siem::normalizer::details {

class MaybeMacaddrQzPlugin : public MacaddrQzPlugin {
  public:
    MaybeMacaddrQzPlugin() : MacaddrQzPlugin("maybe_macaddr", 1) {}
};

}  // namespace zv::siem::normalizer::details
