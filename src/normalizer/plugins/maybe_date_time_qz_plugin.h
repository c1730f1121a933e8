// "maybe_datetime" (text): "datetime" under another name; the body never looks at the name.
#pragma once

#include "normalizer/plugins/date_time_qz_plugin.h"

namespace zv::siem::normalizer::details {

class MaybeDateTimeQzPlugin : public DateTimeQzPlugin {
  public:
    MaybeDateTimeQzPlugin() : DateTimeQzPlugin("maybe_datetime", 1) {}
};

}  // namespace zv::siem::normalizer::details
