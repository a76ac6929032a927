#include "relations/frequency_table.h"
