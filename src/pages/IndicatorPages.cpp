#include "IndicatorPages.h"
