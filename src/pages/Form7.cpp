#include "Form7.h"
