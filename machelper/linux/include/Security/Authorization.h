// Authorization Services as the helper and its tests use them, with the platform's types, flags
// and status codes.
//
// There is no authorization server: rights come from the rights database file named by the
// environment variable CORVANE_AUTHORIZATION_DB (a property list: right name -> definition), and
// an authorization in external form is valid in any process when it carries this layer's marker.
// Rules: "allow" grants a right to everyone, "deny" to no one; any other rule would ask a user,
// and nobody can be asked here, so it is refused (errAuthorizationInteractionNotAllowed when
// interaction is not allowed, otherwise errAuthorizationDenied). A right that the database does
// not hold is refused with errAuthorizationDenied.
#ifndef CORVANE_SECURITY_AUTHORIZATION_H
#define CORVANE_SECURITY_AUTHORIZATION_H

#include <stddef.h>
#include <stdint.h>

#include <Security/SecBase.h>

enum {
    errAuthorizationSuccess = 0,
    errAuthorizationInvalidSet = -60001,
    errAuthorizationInvalidRef = -60002,
    errAuthorizationInvalidTag = -60003,
    errAuthorizationInvalidPointer = -60004,
    errAuthorizationDenied = -60005,
    errAuthorizationCanceled = -60006,
    errAuthorizationInteractionNotAllowed = -60007,
    errAuthorizationInternal = -60008,
    errAuthorizationExternalizeNotAllowed = -60009,
    errAuthorizationInternalizeNotAllowed = -60010,
    errAuthorizationInvalidFlags = -60011,
    errAuthorizationToolExecuteFailure = -60031,
    errAuthorizationToolEnvironmentError = -60032,
    errAuthorizationBadAddress = -60033,
};

typedef uint32_t AuthorizationFlags;
enum {
    kAuthorizationFlagDefaults = 0,
    kAuthorizationFlagInteractionAllowed = (1 << 0),
    kAuthorizationFlagExtendRights = (1 << 1),
    kAuthorizationFlagPartialRights = (1 << 2),
    kAuthorizationFlagDestroyRights = (1 << 3),
    kAuthorizationFlagPreAuthorize = (1 << 4),
};

typedef const struct AuthorizationOpaqueRef *AuthorizationRef;
typedef const char *AuthorizationString;

typedef struct {
    AuthorizationString name;
    size_t valueLength;
    void *value;
    uint32_t flags;
} AuthorizationItem;

typedef struct {
    uint32_t count;
    AuthorizationItem *items;
} AuthorizationItemSet;

typedef AuthorizationItemSet AuthorizationRights;
typedef AuthorizationItemSet AuthorizationEnvironment;

enum { kAuthorizationExternalFormLength = 32 };
typedef struct {
    char bytes[kAuthorizationExternalFormLength];
} AuthorizationExternalForm;

// A new authorization; when rights names any, they are checked as AuthorizationCopyRights does
// and the authorization is made only when all are granted.
OSStatus AuthorizationCreate(const AuthorizationRights *rights, const AuthorizationEnvironment *environment,
                             AuthorizationFlags flags, AuthorizationRef *authorization);

OSStatus AuthorizationFree(AuthorizationRef authorization, AuthorizationFlags flags);

// errAuthorizationSuccess when every right of rights is granted. authorizedRights must be NULL:
// the granted set is not handed out here.
OSStatus AuthorizationCopyRights(AuthorizationRef authorization, const AuthorizationRights *rights,
                                 const AuthorizationEnvironment *environment, AuthorizationFlags flags,
                                 AuthorizationRights **authorizedRights);

OSStatus AuthorizationMakeExternalForm(AuthorizationRef authorization, AuthorizationExternalForm *extForm);

// errAuthorizationInvalidRef when extForm does not carry the marker of an authorization made by
// AuthorizationMakeExternalForm.
OSStatus AuthorizationCreateFromExternalForm(const AuthorizationExternalForm *extForm,
                                             AuthorizationRef *authorization);

#endif
