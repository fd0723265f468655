#include "NarrativePage.h"
