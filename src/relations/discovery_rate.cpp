#include "relations/discovery_rate.h"
