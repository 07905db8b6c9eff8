// The rights database of Authorization Services: see <Security/Authorization.h> for where it lives.
#ifndef CORVANE_SECURITY_AUTHORIZATIONDB_H
#define CORVANE_SECURITY_AUTHORIZATIONDB_H

#include <Security/Authorization.h>

#define kAuthorizationRuleClassAllow "allow"
#define kAuthorizationRuleClassDeny "deny"
#define kAuthorizationRuleIsAdmin "is-admin"
#define kAuthorizationRuleAuthenticateAsAdmin "authenticate-admin"

// errAuthorizationSuccess when the database holds rightName, errAuthorizationDenied when it does
// not. When rightDefinition is not NULL it receives the right's definition, which the caller
// releases.
OSStatus AuthorizationRightGet(const char *rightName, CFDictionaryRef *rightDefinition);

// Stores rightName with rightDefinition: a rule name (a string) or a definition dictionary whose
// "rule" names a rule or whose "class" is "allow" or "deny". The description and the name of its
// localisation table are kept with the definition; bundle must be NULL. The database file is
// replaced whole, under a lock, so that concurrent writers lose nothing; a database the process
// may not write gives errAuthorizationDenied.
OSStatus AuthorizationRightSet(AuthorizationRef authRef, const char *rightName, CFTypeRef rightDefinition,
                               CFStringRef descriptionKey, CFBundleRef bundle, CFStringRef localeTableName);

#endif
