#include "Form6.h"
