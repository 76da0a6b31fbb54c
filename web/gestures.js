'use strict';
// The pointer gestures of the path and the chart, in one place, so both
// move alike and leave the page's scrolling alone:
// - the mouse: a press and release is a tap, a press that moves is a drag;
//   the wheel zooms only with Ctrl (or ⌘), and a plain wheel scrolls the
//   page, with a hint that tells how to zoom;
// - touch: one finger scrolls the page and taps, unless the view claims the
//   touch where it lands (a circle's handle, picking tiles); two fingers
//   pan and zoom the view.
// The element's CSS lets the browser pan (touch-action: pan-x pan-y); a
// touch the view claims, or a second finger, is kept from scrolling.
const TiletuneGestures = (() => {
  const DRAG_FROM = 4;  // pixels a press moves before it is a drag

  // `handlers`, each optional, points in the element's own pixels:
  //   claims(at, pointerType): true when one pointer pressing here drags
  //     something of the view's own (a touch that claims does not scroll)
  //   press(at, event), drag(at, last, event), release(moved, event),
  //   tap(at, event): one pointer
  //   pinch(mid, dx, dy, factor): two pointers, moved and spread
  //   zoom(factor, at): Ctrl and the wheel
  //   hover(at, event), leave(): the pointer over the element, no button
  //   wheelHint(): a plain wheel that scrolled the page instead
  function listen(element, handlers) {
    const pointers = new Map();
    let one = null;    // {first, last, moved, touch, claimed}
    let pinch = null;  // {mid, distance}
    const local = (event) => {
      const rect = element.getBoundingClientRect();
      return {x: event.clientX - rect.left, y: event.clientY - rect.top};
    };
    const pinchOf = () => {
      const [a, b] = [...pointers.values()];
      return {mid: {x: (a.x + b.x) / 2, y: (a.y + b.y) / 2}, distance: Math.max(1, Math.hypot(a.x - b.x, a.y - b.y))};
    };

    element.addEventListener('wheel', (event) => {
      if (event.ctrlKey || event.metaKey) {
        event.preventDefault();
        handlers.zoom?.(Math.exp(-event.deltaY * 0.0015), local(event));
      } else {
        handlers.wheelHint?.();
      }
    }, {passive: false});

    // A touch the view claims, and any second finger, must not scroll the
    // page: only a cancelled touchstart keeps the browser from it.
    element.addEventListener('touchstart', (event) => {
      if (event.touches.length >= 2) {
        event.preventDefault();
        return;
      }
      const touch = event.touches[0];
      const rect = element.getBoundingClientRect();
      if (handlers.claims?.({x: touch.clientX - rect.left, y: touch.clientY - rect.top}, 'touch')) event.preventDefault();
    }, {passive: false});

    element.addEventListener('pointerdown', (event) => {
      if (event.button !== 0) return;
      const at = local(event);
      pointers.set(event.pointerId, at);
      element.setPointerCapture?.(event.pointerId);
      if (pointers.size === 2) {
        // A second finger ends whatever the first began.
        if (one && one.moved) handlers.release?.(true, event);
        one = null;
        pinch = pinchOf();
        return;
      }
      if (pointers.size > 2) return;
      const touch = event.pointerType === 'touch';
      one = {first: at, last: at, moved: false, touch, claimed: !touch || Boolean(handlers.claims?.(at, 'touch'))};
      handlers.press?.(at, event);
    });

    element.addEventListener('pointermove', (event) => {
      const at = local(event);
      if (pointers.has(event.pointerId)) pointers.set(event.pointerId, at);
      if (pinch) {
        if (pointers.size < 2) return;
        const now = pinchOf();
        handlers.pinch?.(now.mid, now.mid.x - pinch.mid.x, now.mid.y - pinch.mid.y, now.distance / pinch.distance);
        pinch = now;
        return;
      }
      if (one && pointers.has(event.pointerId)) {
        if (!one.moved && Math.hypot(at.x - one.first.x, at.y - one.first.y) > DRAG_FROM) one.moved = true;
        // One finger that the view did not claim belongs to the page.
        if (one.moved && one.claimed) handlers.drag?.(at, one.last, event);
        one.last = at;
        return;
      }
      handlers.hover?.(at, event);
    });

    const end = (event) => {
      if (!pointers.delete(event.pointerId)) return;
      if (pinch) {
        // The finger left behind starts nothing.
        if (pointers.size === 0) pinch = null;
        handlers.pinchEnd?.();
        return;
      }
      const gesture = one;
      one = null;
      if (!gesture) return;
      if (event.type === 'pointerup' && !gesture.moved) handlers.tap?.(gesture.first, event);
      handlers.release?.(gesture.moved && gesture.claimed, event);
    };
    element.addEventListener('pointerup', end);
    element.addEventListener('pointercancel', end);
    element.addEventListener('pointerleave', (event) => {
      if (pointers.size) return;
      handlers.leave?.(event);
    });
    return {busy: () => pointers.size > 0};
  }

  // A short note over the view, shown for a moment: how to zoom, after a
  // plain wheel scrolled the page.
  function flashHint(hint) {
    hint.hidden = false;
    clearTimeout(hint.hideTimer);
    hint.hideTimer = setTimeout(() => { hint.hidden = true; }, 1500);
  }

  return {listen, flashHint};
})();
