#include "relations/permutation_null.h"
