// Authorization Services over a rights database file, and the code-signing calls of the helper.
#ifndef CORVANE_SECURITY_H
#define CORVANE_SECURITY_H

#include <Security/SecBase.h>
#include <Security/Authorization.h>
#include <Security/AuthorizationDB.h>
#include <Security/SecCode.h>

#endif
