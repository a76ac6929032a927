#include "assign/pedigree_claims.h"
