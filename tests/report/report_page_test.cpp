#include "report/report_page.h"

#include <gtest/gtest.h>

namespace morvanti {
namespace {}
}  // namespace morvanti
