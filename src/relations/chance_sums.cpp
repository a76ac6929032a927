#include "relations/chance_sums.h"
