// XPC connections, listeners and interfaces, carried over Unix-domain sockets.
//
// GNUstep declares these classes but every method of theirs raises "not implemented". This
// header takes the place of GNUstep's (it comes first on the include path, and Foundation.h
// imports it by this name); the platform's names are aliases of the classes here.
//
// A Mach service is a socket in the directory that the environment variable CORVANE_XPC_SERVICES
// names, called like the service: the listener creates it, a client connects to it. Messages
// carry nil, strings, data, numbers and errors (domain, code, description). Methods of an
// interface take objects and at most one reply block, last, and return nothing. Each connection
// reads on a thread of its own; exported methods and reply blocks run on it. A connection whose
// peer goes away, or that receives a message its interface does not allow, is invalidated:
// pending replies get their error handler with NSXPCConnectionInvalid, then the invalidation
// handler runs. There is no interruption: a new connection is needed.
#ifndef CORVANE_NSXPCCONNECTION_H
#define CORVANE_NSXPCCONNECTION_H

// GNUstep's own header must not follow this one.
#define _NSXPCConnection_h_GNUSTEP_BASE_INCLUDE

#import <Foundation/NSError.h>
#import <Foundation/NSObject.h>

@class CVXPCConnection, CVXPCInterface, CVXPCListener, NSDictionary, NSLock, NSMutableDictionary, NSString;
@compatibility_alias NSXPCConnection CVXPCConnection;
@compatibility_alias NSXPCInterface CVXPCInterface;
@compatibility_alias NSXPCListener CVXPCListener;

enum {
    NSXPCConnectionInterrupted = 4097,
    NSXPCConnectionInvalid = 4099,
    NSXPCConnectionReplyInvalid = 4101,
    NSXPCConnectionCodeSigningRequirementFailure = 4102,
};

typedef NSUInteger NSXPCConnectionOptions;
enum { NSXPCConnectionPrivileged = (1 << 12) };

@protocol NSXPCProxyCreating
- (id)remoteObjectProxy;
- (id)remoteObjectProxyWithErrorHandler:(void (^)(NSError *error))handler;
@end

@protocol NSXPCListenerDelegate <NSObject>
@optional
- (BOOL)listener:(NSXPCListener *)listener shouldAcceptNewConnection:(NSXPCConnection *)newConnection;
@end

@interface CVXPCInterface : NSObject {
@private
    Protocol *_protocol;
    NSDictionary *_methodsByName;
}

// Raises NSInvalidArgumentException for a protocol that no class of the program adopts (this
// compiler leaves such a protocol unregistered with the runtime), or whose methods take anything
// but objects and one last reply block, or return anything.
+ (NSXPCInterface *)interfaceWithProtocol:(Protocol *)protocol;

@property (readonly) Protocol *protocol;

@end

@interface CVXPCConnection : NSObject <NSXPCProxyCreating> {
@private
    NSString *_serviceName;
    BOOL _accepted;
    // _lock guards the state below it; _sendLock lets one message at a time onto the socket and
    // keeps the socket open while a message goes out.
    NSLock *_lock;
    NSLock *_sendLock;
    int _fd;
    BOOL _resumed;
    BOOL _reading;
    BOOL _invalidated;
    long long _lastSequence;
    NSMutableDictionary *_pendingReplies;
    id _interruptionHandler;
    id _invalidationHandler;
    NSXPCInterface *_exportedInterface;
    id _exportedObject;
    NSXPCInterface *_remoteObjectInterface;
}

- (instancetype)initWithMachServiceName:(NSString *)name options:(NSXPCConnectionOptions)options;

@property (readonly, copy) NSString *serviceName;
@property (retain) NSXPCInterface *exportedInterface;
@property (retain) id exportedObject;
@property (retain) NSXPCInterface *remoteObjectInterface;

// Held with Block_copy: blocks are not objects under this runtime.
@property (copy) void (^interruptionHandler)(void);
@property (copy) void (^invalidationHandler)(void);

// Connects (a client) or starts reading (an accepted connection). A client that cannot reach its
// service is invalidated.
- (void)resume;
- (void)invalidate;

@end

@interface CVXPCListener : NSObject {
@private
    NSString *_serviceName;
    id _delegate;
    id _requirement;
    NSLock *_lock;
    int _fd;
    BOOL _invalidated;
}

- (instancetype)initWithMachServiceName:(NSString *)name;

@property (assign) id<NSXPCListenerDelegate> delegate;

// Accepts only clients whose code signature satisfies requirement, in the platform's
// code-requirement language; a client that does not is disconnected before the delegate is
// asked. Raises NSInvalidArgumentException for a requirement that does not parse. The code
// signature of an executable is its extended attribute "user.corvane.signature" (see
// CodeRequirement.h).
- (void)setConnectionCodeSigningRequirement:(NSString *)requirement;

// Creates the service's socket and accepts clients on a thread of its own. Raises
// NSInternalInconsistencyException when the socket cannot be made.
- (void)resume;
- (void)invalidate;

@end

#endif
