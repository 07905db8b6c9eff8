#import <Foundation/Foundation.h>
#import <Security/Security.h>

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

#import "PropertyList.h"

// An authorization made here. Its external form is the marker followed by random bytes.
struct AuthorizationOpaqueRef {
    AuthorizationExternalForm externalForm;
};

static const char kExternalFormMarker[8] = {'C', 'V', 'A', 'U', 'T', 'H', '0', '1'};

static NSString *DatabasePath(void)
{
    const char *path = getenv("CORVANE_AUTHORIZATION_DB");
    return (path != NULL && path[0] != '\0') ? [NSString stringWithUTF8String:path] : nil;
}

// The rights of the database at path; an empty set when the file does not exist yet, nil when
// there is no path or the file cannot be read or is not a rights database.
static NSDictionary *ReadRights(NSString *path)
{
    if (path == nil) {
        return nil;
    }
    NSData *data = [NSData dataWithContentsOfFile:path];
    if (data == nil) {
        return [[NSFileManager defaultManager] fileExistsAtPath:path] ? nil : [NSDictionary dictionary];
    }
    id rights = CVPropertyListFromData(data);
    return [rights isKindOfClass:[NSDictionary class]] ? rights : nil;
}

static OSStatus EvaluateRule(id definition, AuthorizationFlags flags)
{
    id rule = [definition isKindOfClass:[NSDictionary class]] ? [definition objectForKey:@"rule"] : nil;
    id ruleClass = [definition isKindOfClass:[NSDictionary class]] ? [definition objectForKey:@"class"] : nil;
    if ([rule isEqual:@kAuthorizationRuleClassAllow] || [ruleClass isEqual:@kAuthorizationRuleClassAllow]) {
        return errAuthorizationSuccess;
    }
    if ([rule isEqual:@kAuthorizationRuleClassDeny] || [ruleClass isEqual:@kAuthorizationRuleClassDeny]) {
        return errAuthorizationDenied;
    }
    // Every other rule asks a user, and there is nobody to ask.
    return (flags & kAuthorizationFlagInteractionAllowed) ? errAuthorizationDenied
                                                           : errAuthorizationInteractionNotAllowed;
}

static BOOL IsOurs(AuthorizationRef authorization)
{
    return authorization != NULL &&
           memcmp(authorization->externalForm.bytes, kExternalFormMarker, sizeof kExternalFormMarker) == 0;
}

OSStatus AuthorizationCreate(const AuthorizationRights *rights, const AuthorizationEnvironment *environment,
                             AuthorizationFlags flags, AuthorizationRef *authorization)
{
    struct AuthorizationOpaqueRef *created = calloc(1, sizeof *created);
    if (created == NULL) {
        return errAuthorizationInternal;
    }
    memcpy(created->externalForm.bytes, kExternalFormMarker, sizeof kExternalFormMarker);
    arc4random_buf(created->externalForm.bytes + sizeof kExternalFormMarker,
                   sizeof created->externalForm.bytes - sizeof kExternalFormMarker);
    OSStatus status = errAuthorizationSuccess;
    if (rights != NULL && rights->count > 0) {
        status = AuthorizationCopyRights(created, rights, environment, flags, NULL);
    }
    if (status != errAuthorizationSuccess || authorization == NULL) {
        free(created);
        return authorization == NULL ? errAuthorizationInvalidPointer : status;
    }
    *authorization = created;
    return errAuthorizationSuccess;
}

OSStatus AuthorizationFree(AuthorizationRef authorization, AuthorizationFlags flags)
{
    if (!IsOurs(authorization)) {
        return errAuthorizationInvalidRef;
    }
    free((void *)authorization);
    return errAuthorizationSuccess;
}

OSStatus AuthorizationCopyRights(AuthorizationRef authorization, const AuthorizationRights *rights,
                                 const AuthorizationEnvironment *environment, AuthorizationFlags flags,
                                 AuthorizationRights **authorizedRights)
{
    if (!IsOurs(authorization)) {
        return errAuthorizationInvalidRef;
    }
    if (rights == NULL || (rights->count > 0 && rights->items == NULL) || authorizedRights != NULL) {
        return errAuthorizationInvalidPointer;
    }
    @autoreleasepool {
        NSDictionary *database = ReadRights(DatabasePath());
        if (database == nil) {
            return errAuthorizationInternal;
        }
        for (uint32_t i = 0; i < rights->count; i++) {
            if (rights->items[i].name == NULL) {
                return errAuthorizationInvalidSet;
            }
            id definition = [database objectForKey:[NSString stringWithUTF8String:rights->items[i].name]];
            OSStatus status = definition != nil ? EvaluateRule(definition, flags) : errAuthorizationDenied;
            if (status != errAuthorizationSuccess) {
                return status;
            }
        }
    }
    return errAuthorizationSuccess;
}

OSStatus AuthorizationMakeExternalForm(AuthorizationRef authorization, AuthorizationExternalForm *extForm)
{
    if (!IsOurs(authorization)) {
        return errAuthorizationInvalidRef;
    }
    if (extForm == NULL) {
        return errAuthorizationInvalidPointer;
    }
    *extForm = authorization->externalForm;
    return errAuthorizationSuccess;
}

OSStatus AuthorizationCreateFromExternalForm(const AuthorizationExternalForm *extForm,
                                             AuthorizationRef *authorization)
{
    if (extForm == NULL || authorization == NULL) {
        return errAuthorizationInvalidPointer;
    }
    if (memcmp(extForm->bytes, kExternalFormMarker, sizeof kExternalFormMarker) != 0) {
        return errAuthorizationInvalidRef;
    }
    struct AuthorizationOpaqueRef *created = malloc(sizeof *created);
    if (created == NULL) {
        return errAuthorizationInternal;
    }
    created->externalForm = *extForm;
    *authorization = created;
    return errAuthorizationSuccess;
}

OSStatus AuthorizationRightGet(const char *rightName, CFDictionaryRef *rightDefinition)
{
    if (rightName == NULL) {
        return errAuthorizationInvalidPointer;
    }
    @autoreleasepool {
        NSDictionary *database = ReadRights(DatabasePath());
        if (database == nil) {
            return errAuthorizationInternal;
        }
        NSDictionary *definition = [database objectForKey:[NSString stringWithUTF8String:rightName]];
        if (definition == nil) {
            return errAuthorizationDenied;
        }
        if (rightDefinition != NULL) {
            *rightDefinition = (CFDictionaryRef)[definition retain];
        }
    }
    return errAuthorizationSuccess;
}

OSStatus AuthorizationRightSet(AuthorizationRef authRef, const char *rightName, CFTypeRef rightDefinition,
                               CFStringRef descriptionKey, CFBundleRef bundle, CFStringRef localeTableName)
{
    if (!IsOurs(authRef)) {
        return errAuthorizationInvalidRef;
    }
    id given = (id)rightDefinition;
    if (rightName == NULL || bundle != NULL ||
        !([given isKindOfClass:[NSString class]] || [given isKindOfClass:[NSDictionary class]])) {
        return errAuthorizationInvalidPointer;
    }
    NSString *path = DatabasePath();
    if (path == nil) {
        return errAuthorizationInternal;
    }
    // Readers see the old file or the new one whole; the lock file keeps two writers from
    // building on the same old file.
    int lock = open([[path stringByAppendingString:@".lock"] fileSystemRepresentation],
                    O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0 || flock(lock, LOCK_EX) != 0) {
        if (lock >= 0) {
            close(lock);
        }
        return errAuthorizationDenied;
    }
    OSStatus status = errAuthorizationSuccess;
    @autoreleasepool {
        NSMutableDictionary *database = [[ReadRights(path) mutableCopy] autorelease];
        NSMutableDictionary *definition = [NSMutableDictionary dictionary];
        if ([given isKindOfClass:[NSString class]]) {
            [definition setObject:given forKey:@"rule"];
        } else {
            [definition addEntriesFromDictionary:given];
        }
        if (descriptionKey != NULL) {
            [definition setObject:(id)descriptionKey forKey:@"description"];
        }
        if (localeTableName != NULL) {
            [definition setObject:(id)localeTableName forKey:@"localizationTable"];
        }
        [database setObject:definition forKey:[NSString stringWithUTF8String:rightName]];
        NSData *data = [NSPropertyListSerialization dataWithPropertyList:database
                                                                  format:NSPropertyListXMLFormat_v1_0
                                                                 options:0
                                                                   error:NULL];
        if (database == nil || data == nil) {
            status = errAuthorizationInternal;
        } else if (![data writeToFile:path atomically:YES]) {
            status = errAuthorizationDenied;
        }
    }
    close(lock);
    return status;
}
