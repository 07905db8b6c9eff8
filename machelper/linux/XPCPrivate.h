// What the classes of the XPC layer share among themselves.
#import <Foundation/Foundation.h>

// Methods of an interface take at most this many arguments, the reply block included.
#define CVXPCMaximumArguments 4

// One method of an interface: its selector, its number of arguments (the reply block included)
// and whether the last one is a reply block.
@interface CVXPCMethod : NSObject {
@private
    SEL _selector;
    NSUInteger _argumentCount;
    BOOL _hasReply;
}
@property (nonatomic, assign) SEL selector;
@property (nonatomic, assign) NSUInteger argumentCount;
@property (nonatomic, assign) BOOL hasReply;
@end

@interface CVXPCInterface ()
- (CVXPCMethod *)methodForSelector:(SEL)selector;
- (CVXPCMethod *)methodNamed:(NSString *)name;
- (NSArray *)methods;
@end

@interface CVXPCConnection ()
// A connection on a socket that the listener accepted.
- (instancetype)initWithAcceptedSocket:(int)fd serviceName:(NSString *)serviceName;
// Sends a message of the remote interface; arguments holds count values, the reply block last
// when the method has one. errorHandler (may be nil) runs if the connection ends before the reply.
- (void)sendInvocation:(SEL)selector
             arguments:(id *)arguments
                 count:(NSUInteger)count
          errorHandler:(void (^)(NSError *error))errorHandler;
@end

// The remote object proxy: it has a method for each method of its connection's remote interface
// and forwards nothing (a method with a block argument cannot go through forwarding here).
@interface CVXPCRemoteProxy : NSObject {
@private
    CVXPCConnection *_connection;
    id _errorHandler;
}
- (instancetype)initWithConnection:(CVXPCConnection *)connection
                      errorHandler:(void (^)(NSError *error))errorHandler;
@end

struct sockaddr_un;
// The socket address of a Mach service; NO, with the reason in *problem, when there is none.
BOOL CVXPCServiceAddress(NSString *serviceName, struct sockaddr_un *address, NSString **problem);

// Messages on the socket: a 4-byte big-endian length, then a binary property list.
BOOL CVXPCSendMessage(int fd, NSDictionary *message);
// The next message; nil at the end of the stream, or, with the reason in *problem, when a
// message is malformed or longer than the limit.
NSDictionary *CVXPCReceiveMessage(int fd, NSString **problem);

// Argument values as they travel: nil when a value is of a class that cannot travel.
NSArray *CVXPCEncodeValues(id *values, NSUInteger count);
// Fills values (autoreleased) from exactly count encoded values; NO when they do not decode.
BOOL CVXPCDecodeValues(id encoded, NSUInteger count, id *values);

// Calls a method, or a block, with count object arguments.
void CVXPCInvoke(id target, SEL selector, id *arguments, NSUInteger count);
void CVXPCCallBlock(id block, id *arguments, NSUInteger count);
// The number of arguments of a block whose arguments are all objects, from the signature the
// compiler records in it; -1 for any other block.
NSInteger CVXPCBlockArgumentCount(id block);
