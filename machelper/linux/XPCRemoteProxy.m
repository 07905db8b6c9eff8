#import "XPCPrivate.h"

#include <Block.h>
#include <objc/runtime.h>

@implementation CVXPCRemoteProxy

// The methods of the proxy, one per number of arguments; each hands its arguments to the
// connection as one message.
static void Send(CVXPCRemoteProxy *self, SEL selector, id *arguments, NSUInteger count)
{
    [self->_connection sendInvocation:selector arguments:arguments count:count errorHandler:self->_errorHandler];
}

static void Send0(CVXPCRemoteProxy *self, SEL selector)
{
    Send(self, selector, NULL, 0);
}

static void Send1(CVXPCRemoteProxy *self, SEL selector, id a)
{
    id arguments[] = {a};
    Send(self, selector, arguments, 1);
}

static void Send2(CVXPCRemoteProxy *self, SEL selector, id a, id b)
{
    id arguments[] = {a, b};
    Send(self, selector, arguments, 2);
}

static void Send3(CVXPCRemoteProxy *self, SEL selector, id a, id b, id c)
{
    id arguments[] = {a, b, c};
    Send(self, selector, arguments, 3);
}

static void Send4(CVXPCRemoteProxy *self, SEL selector, id a, id b, id c, id d)
{
    id arguments[] = {a, b, c, d};
    Send(self, selector, arguments, 4);
}

// Gives the proxy class a method for each method of interface that it lacks. The methods are
// the class's, shared by the proxies of every interface; each message is checked against its
// own connection's interface when it is sent.
+ (void)addMethodsOfInterface:(CVXPCInterface *)interface
{
    static const IMP senders[] = {(IMP)Send0, (IMP)Send1, (IMP)Send2, (IMP)Send3, (IMP)Send4};
    static const char *const types[] = {"v@:", "v@:@", "v@:@@", "v@:@@@", "v@:@@@@"};
    @synchronized(self) {
        for (CVXPCMethod *method in [interface methods]) {
            NSUInteger count = method.argumentCount;
            Method existing = class_getInstanceMethod(self, method.selector);
            if (existing != NULL) {
                if (method_getNumberOfArguments(existing) != count + 2) {
                    [NSException raise:NSInvalidArgumentException
                                format:@"NSXPCInterface: %@ is declared with different arguments elsewhere",
                                       NSStringFromSelector(method.selector)];
                }
                continue;
            }
            class_addMethod(self, method.selector, senders[count], types[count]);
        }
    }
}

- (instancetype)initWithConnection:(CVXPCConnection *)connection errorHandler:(void (^)(NSError *error))errorHandler
{
    self = [super init];
    if (self != nil) {
        [[self class] addMethodsOfInterface:connection.remoteObjectInterface];
        _connection = [connection retain];
        _errorHandler = errorHandler != nil ? (id)Block_copy(errorHandler) : nil;
    }
    return self;
}

- (void)dealloc
{
    if (_errorHandler != nil) {
        Block_release(_errorHandler);
    }
    [_connection release];
    [super dealloc];
}

@end
