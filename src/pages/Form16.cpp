#include "Form16.h"
