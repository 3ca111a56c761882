// What a server's answer says of its limits: a refusal (429, 503), when to ask again (Retry-After,
// MyHordes' X-RateLimit-Retry-After) and how many requests its window has left. The clock's own
// side of the limits, what holds a request back, is request_limits.h.
#pragma once

#include "city/request_limits.h"

#include <curl/curl.h>

// The limits the last answer on this handle gave, with its HTTP status.
ServerLimits answerLimits(CURL* handle, long status);
