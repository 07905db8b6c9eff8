#define _GNU_SOURCE
#import "XPCPrivate.h"

#include <errno.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#import "CodeRequirement.h"

@implementation CVXPCListener

@synthesize delegate = _delegate;

- (instancetype)initWithMachServiceName:(NSString *)name
{
    self = [super init];
    if (self != nil) {
        _serviceName = [name copy];
        _lock = [[NSLock alloc] init];
        _fd = -1;
    }
    return self;
}

- (void)dealloc
{
    if (_fd >= 0) {
        close(_fd);
    }
    [_requirement release];
    [_lock release];
    [_serviceName release];
    [super dealloc];
}

- (void)setConnectionCodeSigningRequirement:(NSString *)requirement
{
    NSString *problem = nil;
    CVCodeRequirement *parsed = [CVCodeRequirement requirementWithString:requirement problem:&problem];
    if (parsed == nil) {
        [NSException raise:NSInvalidArgumentException format:@"NSXPCListener: %@", problem];
    }
    [_lock lock];
    [_requirement release];
    _requirement = [parsed retain];
    [_lock unlock];
}

- (void)resume
{
    [_lock lock];
    BOOL first = _fd < 0 && !_invalidated;
    [_lock unlock];
    if (!first) {
        return;
    }
    struct sockaddr_un address;
    NSString *problem = nil;
    if (!CVXPCServiceAddress(_serviceName, &address, &problem)) {
        [NSException raise:NSInternalInconsistencyException format:@"NSXPCListener: %@", problem];
    }
    // The service's socket belongs to its listener: one left by an earlier run is replaced. Any
    // local process may connect, as to a Mach service; the requirement decides whom to serve.
    unlink(address.sun_path);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || bind(fd, (struct sockaddr *)&address, sizeof address) != 0 ||
        chmod(address.sun_path, 0666) != 0 || listen(fd, SOMAXCONN) != 0) {
        int error = errno;
        if (fd >= 0) {
            close(fd);
        }
        [NSException raise:NSInternalInconsistencyException
                    format:@"NSXPCListener: cannot listen on %s: %s", address.sun_path, strerror(error)];
    }
    [_lock lock];
    _fd = fd;
    [_lock unlock];
    [NSThread detachNewThreadSelector:@selector(acceptClients:) toTarget:self withObject:nil];
}

- (void)invalidate
{
    [_lock lock];
    _invalidated = YES;
    if (_fd >= 0) {
        // Ends the accepting thread, which closes the socket.
        shutdown(_fd, SHUT_RDWR);
    }
    [_lock unlock];
}

- (void)acceptClients:(id)unused
{
    for (;;) {
        int client = accept4(_fd, NULL, NULL, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR || errno == ECONNABORTED) {
                continue;
            }
            [_lock lock];
            BOOL invalidated = _invalidated;
            [_lock unlock];
            if (!invalidated) {
                NSLog(@"NSXPCListener %@: accepting stopped: %s", _serviceName, strerror(errno));
            }
            break;
        }
        @autoreleasepool {
            [self serveClient:client];
        }
    }
    [_lock lock];
    close(_fd);
    _fd = -1;
    _invalidated = YES;
    [_lock unlock];
}

// A client that fails the requirement is disconnected before the delegate hears of it. One that
// the delegate refuses is invalidated; one that it accepts but does not resume is closed when
// the connection is released.
- (void)serveClient:(int)client
{
    [_lock lock];
    CVCodeRequirement *requirement = [[_requirement retain] autorelease];
    [_lock unlock];
    if (requirement != nil) {
        NSString *problem = nil;
        NSDictionary *signature = CVPeerSignature(client, &problem);
        if (![requirement isSatisfiedBySignature:signature]) {
            NSLog(@"NSXPCListener %@: refused a client that does not satisfy the code signing requirement (%@)",
                  _serviceName, problem ?: @"its code signature does not match");
            close(client);
            return;
        }
    }
    CVXPCConnection *connection = [[[CVXPCConnection alloc] initWithAcceptedSocket:client
                                                                      serviceName:_serviceName] autorelease];
    id<NSXPCListenerDelegate> delegate = self.delegate;
    BOOL accepted = [delegate respondsToSelector:@selector(listener:shouldAcceptNewConnection:)] &&
                    [delegate listener:self shouldAcceptNewConnection:connection];
    if (!accepted) {
        [connection invalidate];
    }
}

@end
