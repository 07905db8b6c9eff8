#import "RemoteObject.h"

#import <Security/Security.h>
#include <assert.h>
#include <mach-o/getsect.h>
#include <mach-o/ldsyms.h>

#import "Common.h"

// Declared by the system but not in its public headers. The audit token names the peer process
// exactly, where a process identifier may by now belong to another process.
@interface NSXPCConnection (AuditToken)
@property (nonatomic, readonly) audit_token_t auditToken;
@end

// The code requirement that the helper's embedded information property list names under
// SMAuthorizedClients (several entries are alternatives). The system lets only a client that
// satisfies it install the helper, and the helper serves no other client. nil when the list is
// missing or malformed; the helper then serves no one.
static NSString *AuthorizedClientRequirement(void)
{
    unsigned long size = 0;
    uint8_t *bytes = getsectiondata(&_mh_execute_header, "__TEXT", "__info_plist", &size);
    if (bytes == NULL) {
        return nil;
    }
    NSData *data = [NSData dataWithBytesNoCopy:bytes length:size freeWhenDone:NO];
    NSDictionary *info = [NSPropertyListSerialization propertyListWithData:data
                                                                   options:NSPropertyListImmutable
                                                                    format:NULL
                                                                     error:NULL];
    if (![info isKindOfClass:[NSDictionary class]]) {
        return nil;
    }
    NSArray *clients = [info objectForKey:@"SMAuthorizedClients"];
    if (![clients isKindOfClass:[NSArray class]] || [clients count] == 0) {
        return nil;
    }
    NSMutableArray *alternatives = [NSMutableArray array];
    for (id requirement in clients) {
        if (![requirement isKindOfClass:[NSString class]]) {
            return nil;
        }
        [alternatives addObject:[NSString stringWithFormat:@"(%@)", requirement]];
    }
    return [alternatives componentsJoinedByString:@" or "];
}

// Systems before macOS 13 have no requirement on the listener: the client's code, found through
// the connection's audit token, is checked against the requirement here.
static BOOL ConnectionSatisfiesRequirement(NSXPCConnection *connection, NSString *requirementText)
{
    audit_token_t token = connection.auditToken;
    NSDictionary *guest = @{
        (__bridge NSString *)kSecGuestAttributeAudit : [NSData dataWithBytes:&token length:sizeof token]
    };
    SecCodeRef code = NULL;
    SecRequirementRef requirement = NULL;
    OSStatus status = SecCodeCopyGuestWithAttributes(NULL, (__bridge CFDictionaryRef)guest,
                                                     kSecCSDefaultFlags, &code);
    if (status == errSecSuccess) {
        status = SecRequirementCreateWithString((__bridge CFStringRef)requirementText,
                                                kSecCSDefaultFlags, &requirement);
    }
    if (status == errSecSuccess) {
        status = SecCodeCheckValidity(code, kSecCSDefaultFlags, requirement);
    }
    if (requirement != NULL) {
        CFRelease(requirement);
    }
    if (code != NULL) {
        CFRelease(code);
    }
    return status == errSecSuccess;
}

// The main executable of the bundle at path, or nil when path is not a text naming a bundle
// whose executable exists and may be executed.
static NSString *ExecutableOfBundle(id path)
{
    if (![path isKindOfClass:[NSString class]]) {
        return nil;
    }
    NSString *executable = [[NSBundle bundleWithPath:path] executablePath];
    if (executable == nil || ![[NSFileManager defaultManager] isExecutableFileAtPath:executable]) {
        return nil;
    }
    return executable;
}

static NSError *LaunchError(NSInteger code, NSString *description)
{
    return [NSError errorWithDomain:NSCocoaErrorDomain
                               code:code
                           userInfo:@{NSLocalizedDescriptionKey : description}];
}

@implementation RemoteObject

@synthesize listener = _listener;
@synthesize shouldDebug = _shouldDebug;

- (instancetype)init
{
    self = [super init];
    if (self != nil) {
        // copy: the object owns the text under manual reference counting as well.
        _clientRequirement = [AuthorizedClientRequirement() copy];
        _listener = [[NSXPCListener alloc] initWithMachServiceName:kHelperToolMachServiceName];
        if (@available(macOS 13.0, *)) {
            if (_clientRequirement != nil) {
                [_listener setConnectionCodeSigningRequirement:_clientRequirement];
            }
        }
        _listener.delegate = self;
    }
    return self;
}

- (void)run:(NSInteger)unused
{
    self.shouldDebug = NO;
    [self.listener resume];
    [[NSRunLoop currentRunLoop] run];
}

- (BOOL)clientIsAuthorized:(NSXPCConnection *)connection
{
    if (_clientRequirement == nil) {
        return NO;
    }
    if (@available(macOS 13.0, *)) {
        // The listener has checked the client against the requirement already.
        return YES;
    }
    return ConnectionSatisfiesRequirement(connection, _clientRequirement);
}

- (BOOL)listener:(NSXPCListener *)listener shouldAcceptNewConnection:(NSXPCConnection *)newConnection
{
    assert(listener == self.listener);
    assert(newConnection != nil);

    if (self.shouldDebug) {
        NSLog(@"<Helper Tool> Received new connection");
    }
    // Whatever a client sends runs with the helper's privileges: only the client that the helper
    // names as its authorized one is served. Refusals are always logged.
    if (![self clientIsAuthorized:newConnection]) {
        NSLog(@"<Helper Tool> Refused a connection: the client does not satisfy the helper's "
              @"SMAuthorizedClients requirement");
        return NO;
    }
    newConnection.exportedInterface = [NSXPCInterface interfaceWithProtocol:@protocol(LaunchCorvaneProtocol)];
    newConnection.exportedObject = self;
    [newConnection resume];
    if (self.shouldDebug) {
        NSLog(@"<Helper Tool> Connection Resumed");
    }
    return YES;
}

// The authorization is not examined: the client has been identified by its code signature when
// it connected, and the rights table holds no right for this command.
- (void)launchCorvaneApplication:(NSString *)path
                   authorization:(NSData *)authorization
                       withReply:(void (^)(NSError *error, NSString *replyText))reply
{
    NSString *executable = ExecutableOfBundle(path);
    if (executable == nil) {
        reply(LaunchError(NSFileNoSuchFileError,
                          [NSString stringWithFormat:@"No application bundle with an executable at %@", path]),
              nil);
        return;
    }
    @try {
        [NSTask launchedTaskWithLaunchPath:executable arguments:@[ @"-authenticate", @"Arg2" ]];
    } @catch (NSException *exception) {
        reply(LaunchError(NSExecutableNotLoadableError,
                          [NSString stringWithFormat:@"Could not start %@: %@", executable, exception.reason]),
              nil);
        return;
    }
    reply(nil, @"SUCCESS Reply String");
}

- (NSError *)checkAuthorization:(NSData *)authData command:(SEL)command
{
    assert(command != NULL);

    NSError *error = nil;
    AuthorizationRef authRef = NULL;
    if (![authData isKindOfClass:[NSData class]] || [authData length] != sizeof(AuthorizationExternalForm)) {
        error = [NSError errorWithDomain:NSOSStatusErrorDomain code:errSecParam userInfo:nil];
    }
    if (error == nil) {
        OSStatus status = AuthorizationCreateFromExternalForm([authData bytes], &authRef);
        if (status == errAuthorizationSuccess) {
            AuthorizationItem oneRight = {NULL, 0, NULL, 0};
            AuthorizationRights rights = {1, &oneRight};
            oneRight.name = [[Common authorizationRightForCommand:command] UTF8String];
            assert(oneRight.name != NULL);
            status = AuthorizationCopyRights(authRef, &rights, NULL,
                                             kAuthorizationFlagExtendRights | kAuthorizationFlagInteractionAllowed,
                                             NULL);
        }
        if (status != errAuthorizationSuccess) {
            error = [NSError errorWithDomain:NSOSStatusErrorDomain code:status userInfo:nil];
        }
    }
    if (authRef != NULL) {
        OSStatus junk = AuthorizationFree(authRef, kAuthorizationFlagDefaults);
        assert(junk == errAuthorizationSuccess);
    }
    return error;
}

@end
