#include "Form14.h"
