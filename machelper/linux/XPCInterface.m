#import "XPCPrivate.h"

#include <ctype.h>
#include <objc/runtime.h>
#include <string.h>

@implementation CVXPCMethod
@synthesize selector = _selector;
@synthesize argumentCount = _argumentCount;
@synthesize hasReply = _hasReply;
@end

// Argument kinds in a type encoding.
enum { kNotAnObject = 0, kObject, kBlock };

// Reads one type of an encoding such as "v40@0:8@16@24@?32" (qualifiers, the type, its offset)
// and tells whether it is an object, a block or something else.
static int ReadType(const char **encoding)
{
    const char *t = *encoding;
    while (*t != '\0' && strchr("rnNoORV", *t) != NULL) {
        t++;
    }
    int kind = kNotAnObject;
    if (t[0] == '@' && t[1] == '?') {
        kind = kBlock;
        t += 2;
        if (*t == '<') {
            // A block's own signature, in extended encodings: "<v@?@\"NSError\">".
            int depth = 0;
            do {
                depth += (*t == '<') - (*t == '>');
                t++;
            } while (depth > 0 && *t != '\0');
        }
    } else if (t[0] == '@') {
        kind = kObject;
        t++;
        if (*t == '"') {
            const char *end = strchr(t + 1, '"');
            t = end != NULL ? end + 1 : t + strlen(t);
        }
    } else if (*t != '\0') {
        t++;
    }
    while (isdigit((unsigned char)*t)) {
        t++;
    }
    *encoding = t;
    return kind;
}

// The method of types, or nil when it returns something or takes anything but objects and one
// last reply block.
static CVXPCMethod *MethodOfTypes(SEL selector, const char *types)
{
    const char *t = types;
    if (t == NULL) {
        return nil;
    }
    while (*t == 'V') {
        t++;
    }
    if (*t != 'v') {
        return nil;
    }
    ReadType(&t);
    if (ReadType(&t) != kObject || *t != ':') {
        return nil;
    }
    ReadType(&t);
    CVXPCMethod *method = [[[CVXPCMethod alloc] init] autorelease];
    method.selector = selector;
    while (*t != '\0') {
        if (method.hasReply || method.argumentCount == CVXPCMaximumArguments) {
            return nil;
        }
        int kind = ReadType(&t);
        if (kind == kNotAnObject) {
            return nil;
        }
        method.hasReply = (kind == kBlock);
        method.argumentCount++;
    }
    return method;
}

@implementation CVXPCInterface

+ (NSXPCInterface *)interfaceWithProtocol:(Protocol *)protocol
{
    const char *protocolName = protocol_getName(protocol);
    if (protocolName == NULL) {
        [NSException raise:NSInvalidArgumentException
                    format:@"NSXPCInterface: the protocol is not registered with the runtime; let a class "
                           @"of the program adopt it"];
    }
    // The protocol's own required instance methods; those of protocols it adopts are not part of
    // the interface.
    NSMutableDictionary *methods = [NSMutableDictionary dictionary];
    unsigned int count = 0;
    struct objc_method_description *descriptions = protocol_copyMethodDescriptionList(protocol, YES, YES, &count);
    for (unsigned int i = 0; i < count; i++) {
        CVXPCMethod *method = MethodOfTypes(descriptions[i].name, descriptions[i].types);
        if (method == nil) {
            NSString *name = NSStringFromSelector(descriptions[i].name);
            free(descriptions);
            [NSException raise:NSInvalidArgumentException
                        format:@"NSXPCInterface: %@ of protocol %s must take objects and at most one reply "
                               @"block, last, and return nothing",
                               name, protocolName];
        }
        [methods setObject:method forKey:NSStringFromSelector(descriptions[i].name)];
    }
    free(descriptions);

    CVXPCInterface *interface = [[[self alloc] init] autorelease];
    interface->_protocol = protocol;
    interface->_methodsByName = [methods copy];
    return interface;
}

- (void)dealloc
{
    [_methodsByName release];
    [super dealloc];
}

- (Protocol *)protocol
{
    return _protocol;
}

- (CVXPCMethod *)methodForSelector:(SEL)selector
{
    return [self methodNamed:NSStringFromSelector(selector)];
}

- (CVXPCMethod *)methodNamed:(NSString *)name
{
    return [name isKindOfClass:[NSString class]] ? [_methodsByName objectForKey:name] : nil;
}

- (NSArray *)methods
{
    return [_methodsByName allValues];
}

@end

void CVXPCInvoke(id target, SEL selector, id *a, NSUInteger count)
{
    IMP imp = [target methodForSelector:selector];
    switch (count) {
    case 0:
        ((void (*)(id, SEL))imp)(target, selector);
        break;
    case 1:
        ((void (*)(id, SEL, id))imp)(target, selector, a[0]);
        break;
    case 2:
        ((void (*)(id, SEL, id, id))imp)(target, selector, a[0], a[1]);
        break;
    case 3:
        ((void (*)(id, SEL, id, id, id))imp)(target, selector, a[0], a[1], a[2]);
        break;
    case 4:
        ((void (*)(id, SEL, id, id, id, id))imp)(target, selector, a[0], a[1], a[2], a[3]);
        break;
    }
}

void CVXPCCallBlock(id block, id *a, NSUInteger count)
{
    switch (count) {
    case 0:
        ((void (^)(void))block)();
        break;
    case 1:
        ((void (^)(id))block)(a[0]);
        break;
    case 2:
        ((void (^)(id, id))block)(a[0], a[1]);
        break;
    case 3:
        ((void (^)(id, id, id))block)(a[0], a[1], a[2]);
        break;
    case 4:
        ((void (^)(id, id, id, id))block)(a[0], a[1], a[2], a[3]);
        break;
    }
}

// The layout that the compiler gives every block (the blocks ABI); the runtime's header here
// predates its signature field.
enum { kBlockHasCopyDispose = 1 << 25, kBlockHasSignature = 1 << 30 };
struct BlockDescriptor {
    unsigned long reserved;
    unsigned long size;
    const void *rest[];
};
struct BlockLayout {
    void *isa;
    int flags;
    int reserved;
    void *invoke;
    struct BlockDescriptor *descriptor;
};

NSInteger CVXPCBlockArgumentCount(id block)
{
    const struct BlockLayout *layout = (const void *)block;
    if (layout == NULL || !(layout->flags & kBlockHasSignature)) {
        return -1;
    }
    const char *t = layout->descriptor->rest[(layout->flags & kBlockHasCopyDispose) ? 2 : 0];
    if (*t != 'v') {
        return -1;
    }
    ReadType(&t);
    if (ReadType(&t) != kBlock) {
        return -1;
    }
    NSInteger count = 0;
    while (*t != '\0') {
        if (ReadType(&t) != kObject || ++count > CVXPCMaximumArguments) {
            return -1;
        }
    }
    return count;
}
