#import "XPCPrivate.h"

#include <Block.h>
#include <errno.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// A call that waits for its reply: the reply block and the error handler (both held with
// Block_copy) and the number of objects the reply block takes.
@interface CVXPCPendingReply : NSObject {
@public
    id _block;
    NSUInteger _arity;
    id _errorHandler;
}
@end

@implementation CVXPCPendingReply

- (void)dealloc
{
    Block_release(_block);
    if (_errorHandler != nil) {
        Block_release(_errorHandler);
    }
    [super dealloc];
}

@end

// Replaces the block held in *slot by a copy of block, under lock.
static void ReplaceBlock(NSLock *lock, id *slot, id block)
{
    id copy = block != nil ? Block_copy(block) : nil;
    [lock lock];
    id old = *slot;
    *slot = copy;
    [lock unlock];
    if (old != nil) {
        Block_release(old);
    }
}

static NSError *ConnectionError(NSInteger code, NSString *serviceName, NSString *what)
{
    NSString *description = [NSString stringWithFormat:@"The connection to service %@ %@.", serviceName, what];
    return [NSError errorWithDomain:NSCocoaErrorDomain
                               code:code
                           userInfo:@{NSLocalizedDescriptionKey : description}];
}

static int ConnectToService(NSString *serviceName, NSString **problem)
{
    struct sockaddr_un address;
    if (!CVXPCServiceAddress(serviceName, &address, problem)) {
        return -1;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, (struct sockaddr *)&address, sizeof address) != 0) {
        *problem = [NSString stringWithFormat:@"%s: %s", address.sun_path, strerror(errno)];
        if (fd >= 0) {
            close(fd);
        }
        return -1;
    }
    return fd;
}

@implementation CVXPCConnection

@synthesize exportedInterface = _exportedInterface;
@synthesize exportedObject = _exportedObject;
@synthesize remoteObjectInterface = _remoteObjectInterface;

- (instancetype)initWithMachServiceName:(NSString *)name options:(NSXPCConnectionOptions)options
{
    self = [super init];
    if (self != nil) {
        _serviceName = [name copy];
        _lock = [[NSLock alloc] init];
        _sendLock = [[NSLock alloc] init];
        _fd = -1;
        _pendingReplies = [[NSMutableDictionary alloc] init];
    }
    return self;
}

- (instancetype)initWithAcceptedSocket:(int)fd serviceName:(NSString *)serviceName
{
    self = [self initWithMachServiceName:serviceName options:0];
    if (self != nil) {
        _accepted = YES;
        _fd = fd;
    }
    return self;
}

- (void)dealloc
{
    if (_fd >= 0) {
        close(_fd);
    }
    ReplaceBlock(_lock, &_interruptionHandler, nil);
    ReplaceBlock(_lock, &_invalidationHandler, nil);
    [_pendingReplies release];
    [_exportedInterface release];
    [_exportedObject release];
    [_remoteObjectInterface release];
    [_sendLock release];
    [_lock release];
    [_serviceName release];
    [super dealloc];
}

- (NSString *)serviceName
{
    return _serviceName;
}

- (void (^)(void))interruptionHandler
{
    return _interruptionHandler;
}

- (void)setInterruptionHandler:(void (^)(void))handler
{
    ReplaceBlock(_lock, &_interruptionHandler, handler);
}

- (void (^)(void))invalidationHandler
{
    return _invalidationHandler;
}

- (void)setInvalidationHandler:(void (^)(void))handler
{
    ReplaceBlock(_lock, &_invalidationHandler, handler);
}

- (void)resume
{
    [_lock lock];
    BOOL first = !_resumed && !_invalidated;
    _resumed = YES;
    [_lock unlock];
    if (!first) {
        return;
    }
    int fd = _fd;
    if (!_accepted) {
        NSString *problem = nil;
        fd = ConnectToService(_serviceName, &problem);
        if (fd < 0) {
            NSLog(@"NSXPCConnection: cannot reach service %@: %@", _serviceName, problem);
            [self invalidate];
            return;
        }
    }
    [_lock lock];
    BOOL start = !_invalidated;
    if (start) {
        _fd = fd;
        _reading = YES;
    } else if (!_accepted) {
        close(fd);
    }
    [_lock unlock];
    if (start) {
        [NSThread detachNewThreadSelector:@selector(readMessages:) toTarget:self withObject:nil];
    }
}

- (void)invalidate
{
    [_lock lock];
    BOOL finishHere = NO;
    if (!_invalidated) {
        _invalidated = YES;
        if (_reading) {
            // Wakes the reading thread, which finishes the invalidation.
            shutdown(_fd, SHUT_RDWR);
        } else {
            finishHere = YES;
        }
    }
    [_lock unlock];
    if (finishHere) {
        [self finishInvalidation];
    }
}

// Runs once, after the last message was read: closes the socket, fails the pending replies and
// runs the invalidation handler.
- (void)finishInvalidation
{
    [_lock lock];
    _invalidated = YES;
    int fd = _fd;
    _fd = -1;
    NSArray *pending = [[_pendingReplies allValues] retain];
    [_pendingReplies removeAllObjects];
    id handler = _invalidationHandler;
    _invalidationHandler = nil;
    [_lock unlock];

    if (fd >= 0) {
        shutdown(fd, SHUT_RDWR);
        [_sendLock lock];
        close(fd);
        [_sendLock unlock];
    }
    NSError *error = ConnectionError(NSXPCConnectionInvalid, _serviceName, @"was invalidated");
    for (CVXPCPendingReply *reply in pending) {
        if (reply->_errorHandler != nil) {
            ((void (^)(NSError *))reply->_errorHandler)(error);
        }
    }
    [pending release];
    if (handler != nil) {
        ((void (^)(void))handler)();
        Block_release(handler);
    }
}

- (id)remoteObjectProxy
{
    return [self remoteObjectProxyWithErrorHandler:nil];
}

- (id)remoteObjectProxyWithErrorHandler:(void (^)(NSError *error))handler
{
    if (_remoteObjectInterface == nil) {
        [NSException raise:NSInternalInconsistencyException
                    format:@"NSXPCConnection: a remote object proxy needs a remote object interface"];
    }
    return [[[CVXPCRemoteProxy alloc] initWithConnection:self errorHandler:handler] autorelease];
}

// Sends a message; a message that cannot be sent invalidates the connection.
- (BOOL)sendMessage:(NSDictionary *)message
{
    [_sendLock lock];
    [_lock lock];
    int fd = _invalidated ? -1 : _fd;
    [_lock unlock];
    BOOL sent = fd >= 0 && CVXPCSendMessage(fd, message);
    [_sendLock unlock];
    if (!sent) {
        [self invalidate];
    }
    return sent;
}

- (void)sendInvocation:(SEL)selector
             arguments:(id *)arguments
                 count:(NSUInteger)count
          errorHandler:(void (^)(NSError *error))errorHandler
{
    [_lock lock];
    BOOL resumed = _resumed;
    [_lock unlock];
    if (!resumed) {
        [NSException raise:NSInternalInconsistencyException
                    format:@"NSXPCConnection: a message was sent before resume"];
    }
    CVXPCMethod *method = [_remoteObjectInterface methodForSelector:selector];
    if (method == nil || method.argumentCount != count) {
        [NSException raise:NSInvalidArgumentException
                    format:@"NSXPCConnection: %@ is not a method of the remote interface",
                           NSStringFromSelector(selector)];
    }
    NSUInteger valueCount = method.hasReply ? count - 1 : count;
    NSArray *values = CVXPCEncodeValues(arguments, valueCount);
    if (values == nil) {
        [NSException raise:NSInvalidArgumentException
                    format:@"NSXPCConnection: an argument of %@ is of a class that cannot be sent",
                           NSStringFromSelector(selector)];
    }
    NSMutableDictionary *message = [NSMutableDictionary dictionary];
    [message setObject:NSStringFromSelector(selector) forKey:@"selector"];
    [message setObject:values forKey:@"arguments"];

    CVXPCPendingReply *pending = nil;
    if (method.hasReply) {
        id reply = arguments[valueCount];
        NSInteger arity = CVXPCBlockArgumentCount(reply);
        if (arity < 0) {
            [NSException raise:NSInvalidArgumentException
                        format:@"NSXPCConnection: the reply block of %@ must take objects only",
                               NSStringFromSelector(selector)];
        }
        pending = [[[CVXPCPendingReply alloc] init] autorelease];
        pending->_block = Block_copy(reply);
        pending->_arity = (NSUInteger)arity;
        pending->_errorHandler = errorHandler != nil ? (id)Block_copy(errorHandler) : nil;
        [message setObject:[NSNumber numberWithInteger:arity] forKey:@"replyArity"];
    }

    [_lock lock];
    BOOL invalidated = _invalidated;
    if (!invalidated && pending != nil) {
        NSNumber *sequence = [NSNumber numberWithLongLong:++_lastSequence];
        [message setObject:sequence forKey:@"reply"];
        // Registered before the message goes out, so that its reply always finds it.
        [_pendingReplies setObject:pending forKey:sequence];
    }
    [_lock unlock];
    if (invalidated) {
        if (errorHandler != nil) {
            errorHandler(ConnectionError(NSXPCConnectionInvalid, _serviceName, @"was invalidated"));
        }
        return;
    }
    if (![self sendMessage:message] && pending == nil && errorHandler != nil) {
        errorHandler(ConnectionError(NSXPCConnectionInvalid, _serviceName, @"was invalidated"));
    }
}

- (void)readMessages:(id)unused
{
    for (;;) {
        BOOL goOn = NO;
        @autoreleasepool {
            NSString *problem = nil;
            NSDictionary *message = CVXPCReceiveMessage(_fd, &problem);
            if (message != nil) {
                goOn = [self handleMessage:message problem:&problem];
            }
            if (problem != nil) {
                NSLog(@"NSXPCConnection %@: %@; the connection is invalidated", _serviceName, problem);
            }
        }
        if (!goOn) {
            break;
        }
    }
    @autoreleasepool {
        [self finishInvalidation];
    }
}

- (BOOL)handleMessage:(NSDictionary *)message problem:(NSString **)problem
{
    if ([message objectForKey:@"selector"] != nil) {
        return [self handleInvocation:message problem:problem];
    }
    if ([message objectForKey:@"replyTo"] != nil) {
        return [self handleReply:message problem:problem];
    }
    *problem = @"a message is neither a call nor a reply";
    return NO;
}

- (BOOL)handleInvocation:(NSDictionary *)message problem:(NSString **)problem
{
    id name = [message objectForKey:@"selector"];
    CVXPCMethod *method = [_exportedInterface methodNamed:name];
    if (method == nil || ![_exportedObject respondsToSelector:method.selector]) {
        *problem = [NSString stringWithFormat:@"a call of %@ is refused: the exported interface has no such method", name];
        return NO;
    }
    NSUInteger valueCount = method.hasReply ? method.argumentCount - 1 : method.argumentCount;
    id arguments[CVXPCMaximumArguments] = {nil};
    if (!CVXPCDecodeValues([message objectForKey:@"arguments"], valueCount, arguments)) {
        *problem = [NSString stringWithFormat:@"a call of %@ is refused: its arguments do not fit the method", name];
        return NO;
    }
    id reply = nil;
    if (method.hasReply != ([message objectForKey:@"reply"] != nil) ||
        (method.hasReply && (reply = [self newReplyBlockForMessage:message]) == nil)) {
        *problem = [NSString stringWithFormat:@"a call of %@ is refused: its reply does not fit the method", name];
        return NO;
    }
    if (reply != nil) {
        arguments[valueCount] = reply;
    }
    CVXPCInvoke(_exportedObject, method.selector, arguments, method.argumentCount);
    if (reply != nil) {
        Block_release(reply);
    }
    return YES;
}

// The reply block handed to the exported object: it sends what it is called with back as the
// reply to the message. Its number of objects is the one the caller's reply block takes (this
// compiler does not record block signatures in protocol descriptions, so the interface cannot
// tell it; only clients that passed the listener's checks get here). nil when the message's
// reply fields are wrong.
- (id)newReplyBlockForMessage:(NSDictionary *)message
{
    NSNumber *sequenceNumber = [message objectForKey:@"reply"];
    NSNumber *arityNumber = [message objectForKey:@"replyArity"];
    if (![sequenceNumber isKindOfClass:[NSNumber class]] || ![arityNumber isKindOfClass:[NSNumber class]]) {
        return nil;
    }
    long long sequence = [sequenceNumber longLongValue];
    CVXPCConnection *connection = self;
    switch ([arityNumber integerValue]) {
    case 0:
        return (id)Block_copy(^{
            [connection sendReply:sequence values:NULL count:0];
        });
    case 1:
        return (id)Block_copy(^(id a) {
            id values[] = {a};
            [connection sendReply:sequence values:values count:1];
        });
    case 2:
        return (id)Block_copy(^(id a, id b) {
            id values[] = {a, b};
            [connection sendReply:sequence values:values count:2];
        });
    case 3:
        return (id)Block_copy(^(id a, id b, id c) {
            id values[] = {a, b, c};
            [connection sendReply:sequence values:values count:3];
        });
    case 4:
        return (id)Block_copy(^(id a, id b, id c, id d) {
            id values[] = {a, b, c, d};
            [connection sendReply:sequence values:values count:4];
        });
    }
    return nil;
}

- (void)sendReply:(long long)sequence values:(id *)values count:(NSUInteger)count
{
    NSArray *encoded = CVXPCEncodeValues(values, count);
    if (encoded == nil) {
        [NSException raise:NSInvalidArgumentException
                    format:@"NSXPCConnection: a reply value is of a class that cannot be sent"];
    }
    [self sendMessage:@{@"replyTo" : [NSNumber numberWithLongLong:sequence], @"arguments" : encoded}];
}

- (BOOL)handleReply:(NSDictionary *)message problem:(NSString **)problem
{
    NSNumber *sequence = [message objectForKey:@"replyTo"];
    CVXPCPendingReply *pending = nil;
    if ([sequence isKindOfClass:[NSNumber class]]) {
        sequence = [NSNumber numberWithLongLong:[sequence longLongValue]];
        [_lock lock];
        pending = [[[_pendingReplies objectForKey:sequence] retain] autorelease];
        [_pendingReplies removeObjectForKey:sequence];
        [_lock unlock];
    }
    if (pending == nil) {
        *problem = @"a reply answers no call";
        return NO;
    }
    id values[CVXPCMaximumArguments] = {nil};
    if (!CVXPCDecodeValues([message objectForKey:@"arguments"], pending->_arity, values)) {
        *problem = @"a reply does not fit its reply block";
        if (pending->_errorHandler != nil) {
            ((void (^)(NSError *))pending->_errorHandler)(
                ConnectionError(NSXPCConnectionReplyInvalid, _serviceName, @"sent a reply that does not fit"));
        }
        return NO;
    }
    CVXPCCallBlock(pending->_block, values, pending->_arity);
    return YES;
}

@end
