#include "relations/synonym_folding.h"
